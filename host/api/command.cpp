// sds_command and sds_PostCommand: items for the host's commands.
#include <cstdarg>
#include <cstdio>

#include "api/host.h"
#include "commands/engine.h"

using namespace torvel;

extern "C" {

// Reads (type, value) pairs until a type of 0 or RTNONE and turns each pair into an Answer. The
// list goes to HostCommands::Feed only if every item converts, and Feed's result is returned. A
// failed item, an unknown type or more than 100000 items give RTERROR and feed nothing; an empty
// list gives RTNORM.
int SDS_CALL sds_command(int type, ...) {
    Host &h = Host::Get();
    std::vector<Answer> items;
    va_list ap;
    va_start(ap, type);
    bool bad = false;
    int guard = 0;
    while (type != 0 && type != RTNONE && !bad) {
        if (++guard > 100000) { bad = true; break; }
        Answer a;
        switch (type) {
        case RTSTR: {
            const char *s = va_arg(ap, const char *);
            std::string text = s ? s : "";
            // A lone backslash becomes a pause, not text.
            if (text == "\\") a.kind = Answer::Pause;
            else a.text = text;
            break;
        }
        case RTPOINT:
        case RT3DPOINT: {
            const double *p = va_arg(ap, const double *);
            if (!p) { bad = true; break; }
            a.kind = Answer::Point;
            a.point[0] = p[0];
            a.point[1] = p[1];
            a.point[2] = type == RT3DPOINT ? p[2] : 0;
            break;
        }
        case RTREAL:
        case RTANG: {
            char buf[64];
            // %.17g gives enough digits for the text to convert back to the same double.
            std::snprintf(buf, sizeof buf, "%.17g", va_arg(ap, double));
            a.text = buf;
            break;
        }
        // A short passed through varargs is promoted to int, so it is read as int.
        case RTSHORT: a.text = std::to_string(va_arg(ap, int)); break;
        case RTLONG: a.text = std::to_string(va_arg(ap, long)); break;
        case RTENAME: {
            const long *n = va_arg(ap, const long *);
            ObjectId id = n ? h.IdOf(n) : 0;
            if (!id) { bad = true; break; }
            a.kind = Answer::Objects;
            a.ids.push_back(id);
            break;
        }
        case RTPICKS: {
            const long *n = va_arg(ap, const long *);
            SelectionSet *s = n ? h.Set(n) : nullptr;
            if (!s) { bad = true; break; }
            a.kind = Answer::Objects;
            a.ids = s->Members();
            break;
        }
        default: bad = true;
        }
        if (!bad) items.push_back(std::move(a));
        type = va_arg(ap, int);
    }
    va_end(ap);
    if (bad) return RTERROR;
    if (items.empty()) return RTNORM;
    return HostCommands::Get().Feed(std::move(items));
}

int SDS_CALL sds_PostCommand(const char *text) {
    // A null text is rejected; any other text is appended to the host's postedCommands.
    if (!text) return RTERROR;
    Host::Get().postedCommands.push_back(text);
    return RTNORM;
}

}  // extern "C"
