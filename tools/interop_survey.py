#!/usr/bin/python3
"""Opens and saves every drawing of a folder with torvel, then classifies what
failed: refusals by their message, saved files another reader (ezdxf) cannot
read or audits worse than the original, saved files torvel refuses.

    tools/interop_survey.py build/torvel ../shared/interop/corpus [FILE...]
"""
import os, subprocess, sys, tempfile, collections
import ezdxf
from ezdxf import recover

torvel = sys.argv[1]
corpus = sys.argv[2]
only = sys.argv[3:] 
tmp = tempfile.mkdtemp()

def ez(path):
    try:
        d = ezdxf.readfile(path)
    except Exception as e:
        return None, str(e)[:80]
    try:
        a = d.audit()
        return len(a.errors), ''
    except Exception as e:
        return None, 'audit: ' + str(e)[:80]

classes = collections.Counter()
for f in sorted(os.listdir(corpus)):
    if only and f not in only: continue
    src = os.path.join(corpus, f)
    out = os.path.join(tmp, 'out.dxf')
    if os.path.exists(out): os.remove(out)
    r = subprocess.run([torvel, '--plugin', 'none', '--script', '/dev/null', '--out', out, src],
                       capture_output=True, timeout=300)
    err = r.stderr.decode('latin1').strip().replace('\n', ' | ')
    oe, omsg = ez(src)
    status = ''
    if r.returncode != 0 or not os.path.exists(out):
        status = 'REFUSED ' + err[:150]
        if 'misplaced 102' in err: classes['2 xrecord 102 refused'] += 1
        elif 'binary' in err: classes['3 binary refused'] += 1
        elif 'already used' in err: classes['5 duplicate handles refused'] += 1
        elif 'invalid handle' in err: classes['4/7 invalid handle refused'] += 1
        else: classes['other refusal'] += 1
        if oe is not None: classes['refused but ezdxf reads original'] += 1
    else:
        se, smsg = ez(out)
        r2 = subprocess.run([torvel, '--plugin', 'none', '--script', '/dev/null', out], capture_output=True, timeout=300)
        if r2.returncode != 0:
            classes['saved file refused by torvel'] += 1
            status += ' REOPEN-FAILED ' + r2.stderr.decode('latin1')[:100]
        if se is None:
            status += ' SAVED-UNREADABLE(ezdxf) ' + smsg
            if oe is not None: classes['saved unreadable by ezdxf, original readable'] += 1
            if 'sort handle' in smsg: classes['1 sort handles lost'] += 1
        elif oe is not None and se > oe:
            status += ' NEW-AUDIT-ERRORS %d->%d' % (oe, se)
            classes['new ezdxf audit errors'] += 1
        if err: status += ' warn: ' + err[:120]
        status = 'ok' + status
    print('%-55s ezdxf-orig=%-6s %s' % (f, oe if oe is not None else 'FAIL', status))
    sys.stdout.flush()
print()
for k, v in sorted(classes.items()): print('%-50s %d' % (k, v))
