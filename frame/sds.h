/*
 * sds.h - the host's plug-in API as Tollex uses it.
 *
 * The host executable (torvel / torvel.exe) exports these functions; the
 * plug-in imports them. Everything travels as result-buffer lists. The host
 * includes this header with TORVEL_HOST defined so that both sides agree on
 * every type and constant.
 */
#ifndef TOLLEX_SDS_H
#define TOLLEX_SDS_H

#include <stddef.h>

#if defined(_WIN32)
#  if defined(TORVEL_HOST)
/* The host's own build (TORVEL_HOST) exports the API from the executable. A plug-in imports it,
   unless SDS_STATIC links the functions directly and needs no marking. */
#    define SDS_API __declspec(dllexport)
#  elif defined(SDS_STATIC)
#    define SDS_API
#  else
/* This is the default plug-in build on Windows: every sds_ function resolves through the host
   executable's import table. */
#    define SDS_API __declspec(dllimport)
#  endif
/* This is separate from SDS_API: it marks only the plug-in's own entry point for export, whichever
   side includes the header. */
#  define SDS_PLUGIN_EXPORT __declspec(dllexport)
/* Both sides are fixed to the C calling convention, so pointers such as sds_dragfunc and
   SDS_EntryPointFunc have the same call layout in the host and in the plug-in. */
#  define SDS_CALL __cdecl
#else
/* Outside Windows, both directions only need default symbol visibility, and the dynamic loader
   binds the plug-in's imports to the executable's symbols. */
#  define SDS_API __attribute__((visibility("default")))
#  define SDS_PLUGIN_EXPORT __attribute__((visibility("default")))
#  define SDS_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- statuses ---------------------------------------------------------- */
#define RTNORM 5100
/* RTNORM is the success status the utilities test for. The failure statuses below are all
   negative, while RTNONE, RTNORM and the value types are positive, so no status equals a
   value-type code. */
#define RTNONE 5000
/* RTERROR is also what WriteIntVar and WriteRealVar return, without calling sds_setvar, when
   sds_getvar cannot read the variable. */
#define RTERROR (-5001)
#define RTCAN (-5002)
#define RTREJ (-5003)
#define RTFAIL (-5004)
#define RTKWORD (-5005)

/* ---- value types of result buffers ------------------------------------ */
#define RTREAL 5001
/* RTPOINT and RT3DPOINT values are held in resval.rpoint, three reals. */
#define RTPOINT 5002
#define RTSHORT 5003
#define RTANG 5004
/* An RTSTR value lives in resval.rstring and belongs to the host allocator. The utilities release
   it with sds_free (ReleaseValue) and never with plain free. */
#define RTSTR 5005
#define RTENAME 5006
#define RTPICKS 5007
#define RTORINT 5008
#define RT3DPOINT 5009
/* RTSHORT selects resval.rint and RTLONG selects resval.rlong. The variable helpers keep whichever
   of the two the host reported when writing a value back. */
#define RTLONG 5010
#define RTVOID 5014
#define RTLB 5016
#define RTLE 5017
#define RTDOTE 5018
#define RTNIL 5019
#define RTDXF0 5020
#define RTT 5021
#define RTRESBUF 5023

/* ---- requests sds_link hands to the plug-in --------------------------- */
#define SDS_RQSAVE 14
/* Request codes are small numbers, far below the 5000 range of statuses and value types. */
#define SDS_RQEND 15
#define SDS_RQQUIT 16
#define SDS_RQCFG 22
#define SDS_RQXLOAD 100   /* load: register the commands */
#define SDS_RQXUNLD 101   /* unload */
#define SDS_RQSUBR 102    /* a registered function is called */
#define SDS_RSRSLT 1      /* argument of sds_link: "result ready" */
#define SDS_RSERR 3

/* ---- sds_initget bits -------------------------------------------------- */
#define SDS_RSG_NONULL 0x0001
#define SDS_RSG_NOZERO 0x0002
#define SDS_RSG_NONEG 0x0004
#define SDS_RSG_NOLIM 0x0008
#define SDS_RSG_GETZ 0x0010
#define SDS_RSG_DASH 0x0020
#define SDS_RSG_2D 0x0040
#define SDS_RSG_OTHER 0x0080

/* ---- sds_EntType codes ------------------------------------------------- */
#define SDS_ET_3DFACE 1
#define SDS_ET_3DSOLID 2
#define SDS_ET_ARC 12
#define SDS_ET_ATTDEF 13
#define SDS_ET_ATTRIB 14
#define SDS_ET_BODY 15
#define SDS_ET_CIRCLE 17
#define SDS_ET_DIMENSION 18
#define SDS_ET_ELLIPSE 19
#define SDS_ET_HATCH 20
#define SDS_ET_INSERT 21
#define SDS_ET_LEADER 22
#define SDS_ET_LINE 23
#define SDS_ET_MTEXT 24
#define SDS_ET_POINT 25
#define SDS_ET_POLYLINE 26
#define SDS_ET_RAY 27
#define SDS_ET_REGION 28
#define SDS_ET_SEQEND 29
#define SDS_ET_SHAPE 30
#define SDS_ET_SOLID 31
#define SDS_ET_SPLINE 32
#define SDS_ET_TEXT 33
#define SDS_ET_TOLERANCE 34
#define SDS_ET_TRACE 35
#define SDS_ET_VERTEX 36
#define SDS_ET_VIEWPORT 37
#define SDS_ET_XLINE 38
#define SDS_ET_IMAGE 39
#define SDS_ET_WIPEOUT 40
#define SDS_ET_MLINE 42
#define SDS_ET_LWPOLYLINE 43

/* ---- records ----------------------------------------------------------- */
typedef double sds_real;
/* An sds_point is an array, so a parameter of this type receives a pointer to three doubles: the
   callee writes into the caller's storage. */
typedef sds_real sds_point[3];
/* An entity or selection-set name is a pair of longs treated as one value. HeldSet zeroes both
   halves when it holds no set. */
typedef long sds_name[2];
typedef sds_real sds_matrix[4][4];
/* These are opaque handles that are only passed back to the host or to the UI layer. */
typedef void *sds_hwnd;
typedef void *sds_hinstance;

/* clen is a short, so one binary chunk is limited to 32767 bytes. */
struct sds_binary {
    short clen;
    char *buf;
};

/* Only the member that the node's restype selects is meaningful. Reading another member gives
   whatever bytes the last write left. */
union sds_u_val {
    sds_real rreal;
    sds_real rpoint[3];
    short rint;
    char *rstring;
    long rlname[2];
    long rlong;
    struct sds_binary rbinary;
};

/* One node of a singly linked list that ends at a null rbnext. restype holds either an RT value
   type or a group code (the utilities look for 70, 1001 and the -3 marker), and that value picks
   the resval member. */
struct sds_resbuf {
    struct sds_resbuf *rbnext;
    short restype;
    union sds_u_val resval;
};

typedef int(SDS_CALL *sds_dragfunc)(sds_point pt, sds_matrix mt);

/* ---- life cycle -------------------------------------------------------- */
SDS_API int SDS_CALL sds_init(int argc, char *argv[]);
SDS_API int SDS_CALL sds_link(int cbc);
/* Binds a command name to a small integer code. sds_getfuncode later reports that code, and
   CommandNotAvailable uses it as an index into CommandTable after a range check. */
SDS_API int SDS_CALL sds_defun(const char *name, short funcode);
SDS_API int SDS_CALL sds_getfuncode(void);
SDS_API void SDS_CALL sds_exit(int status);
SDS_API void SDS_CALL SDS_GetGlobals(char *appname, sds_hwnd *hwnd, sds_hinstance *instance);
/* Returns the host's main window. CaptureHostWindow stores it in HostMainWindow while static
   objects are initialised. */
SDS_API sds_hwnd SDS_CALL sds_torvelmain(void);
SDS_API void SDS_CALL sds_fail(const char *message);

/* ---- entities and tables ---------------------------------------------- */
SDS_API struct sds_resbuf *SDS_CALL sds_entget(const sds_name ent);
SDS_API struct sds_resbuf *SDS_CALL sds_entgetx(const sds_name ent, const struct sds_resbuf *apps);
SDS_API int SDS_CALL sds_entmod(const struct sds_resbuf *elist);
SDS_API int SDS_CALL sds_entupd(const sds_name ent);
SDS_API int SDS_CALL sds_entmake(const struct sds_resbuf *elist);
SDS_API int SDS_CALL sds_entdel(const sds_name ent);
SDS_API int SDS_CALL sds_entnext(const sds_name ent, sds_name next);
SDS_API int SDS_CALL sds_entlast(sds_name last);
SDS_API int SDS_CALL sds_handent(const char *handle, sds_name ent);
SDS_API int SDS_CALL sds_EntType(const sds_name ent);
SDS_API int SDS_CALL sds_getentext(const sds_name ent, sds_point lower, sds_point upper);
/* IsLayerLocked calls this with table "layer" and setnext 0, and reads group 70 from the record. */
SDS_API struct sds_resbuf *SDS_CALL sds_tblsearch(const char *table, const char *name, int setnext);
SDS_API struct sds_resbuf *SDS_CALL sds_tblnext(const char *table, int first);
SDS_API int SDS_CALL sds_tblobjname(const char *table, const char *name, sds_name result);
SDS_API int SDS_CALL sds_regapp(const char *application);
SDS_API int SDS_CALL sds_xdroom(const sds_name ent, long *room);
SDS_API int SDS_CALL sds_xdsize(const struct sds_resbuf *xdata, long *size);
SDS_API int SDS_CALL sds_textbox(const struct sds_resbuf *elist, sds_point lower, sds_point upper);
SDS_API int SDS_CALL sds_textexp(const sds_name ss, int mode);

/* ---- selection sets ---------------------------------------------------- */
SDS_API int SDS_CALL sds_ssget(const char *mode, const void *pt1, const void *pt2,
                               const struct sds_resbuf *filter, sds_name ss);
SDS_API int SDS_CALL sds_sslength(const sds_name ss, long *length);
/* Returns RTNORM while index is within the set. CopySelectionSet stops at the first index for
   which it does not. */
SDS_API int SDS_CALL sds_ssname(const sds_name ss, long index, sds_name ent);
/* With null entity and null set, this writes a new empty set into result (CopySelectionSet,
   HeldSet::MakeEmpty). The utilities pass the same name as set and result, so the name does not
   change as members are added. */
SDS_API int SDS_CALL sds_ssadd(const sds_name ent, const sds_name ss, sds_name result);
SDS_API int SDS_CALL sds_ssdel(const sds_name ent, const sds_name ss);
SDS_API int SDS_CALL sds_ssmemb(const sds_name ent, const sds_name ss);
/* HeldSet calls this only while it holds a set, then clears its flag so the name is not freed
   twice. */
SDS_API int SDS_CALL sds_ssfree(const sds_name ss);
SDS_API int SDS_CALL sds_sssetfirst(const sds_name gripset, const sds_name pickset);
SDS_API int SDS_CALL sds_SetGripSSToPreSS(void);

/* ---- input and output -------------------------------------------------- */
SDS_API int SDS_CALL sds_initget(int bits, const char *keywords);
/* Each string result must point to at least SDS_MAX_STRING bytes. */
SDS_API int SDS_CALL sds_getkword(const char *prompt, char *result);
SDS_API int SDS_CALL sds_getinput(char *result);
SDS_API int SDS_CALL sds_getstring(int spaces, const char *prompt, char *result);
SDS_API int SDS_CALL sds_getint(const char *prompt, int *result);
SDS_API int SDS_CALL sds_getreal(const char *prompt, sds_real *result);
SDS_API int SDS_CALL sds_getdist(const sds_point base, const char *prompt, sds_real *result);
SDS_API int SDS_CALL sds_getlength(const sds_name ent, sds_real *length);
SDS_API int SDS_CALL sds_getpoint(const sds_point base, const char *prompt, sds_point result);
SDS_API int SDS_CALL sds_getcorner(const sds_point base, const char *prompt, sds_point result);
SDS_API int SDS_CALL sds_entsel(const char *prompt, sds_name ent, sds_point pick);
SDS_API int SDS_CALL sds_nentsel(const char *prompt, sds_name ent, sds_point pick,
                                 sds_point xform[4], struct sds_resbuf **containers);
SDS_API int SDS_CALL sds_nentselp(const char *prompt, sds_name ent, sds_point pick, int pickflag,
                                  sds_matrix xform, struct sds_resbuf **containers);
SDS_API int SDS_CALL sds_grread(int track, int *type, struct sds_resbuf *result);
SDS_API int SDS_CALL sds_grdraw(const sds_point from, const sds_point to, int color, int highlight);
SDS_API int SDS_CALL sds_draggen(const sds_name ss, const char *prompt, int cursor, sds_dragfunc callback,
                                 sds_point result);
SDS_API int SDS_CALL sds_redraw(const sds_name ent, int mode);
SDS_API int SDS_CALL sds_prompt(const char *text);
/* Takes a printf-style format. CommandNotAvailable passes a format with one %s and the command
   word. */
SDS_API int SDS_CALL sds_printf(const char *format, ...);
SDS_API int SDS_CALL sds_alert(const char *text);
SDS_API int SDS_CALL sds_textscr(void);
SDS_API int SDS_CALL sds_graphscr(void);

/* ---- variables and conversions ---------------------------------------- */
SDS_API int SDS_CALL sds_getvar(const char *name, struct sds_resbuf *result);
/* The node's restype tells the host how to read resval. WriteIntVar therefore keeps RTLONG when
   the variable already has it and writes RTSHORT otherwise. */
SDS_API int SDS_CALL sds_setvar(const char *name, const struct sds_resbuf *value);
SDS_API int SDS_CALL sds_rtos(sds_real value, int units, int precision, char *result);
SDS_API int SDS_CALL sds_distof(const char *text, int units, sds_real *result);
SDS_API int SDS_CALL sds_angtos(sds_real angle, int units, int precision, char *result);
SDS_API int SDS_CALL sds_angtof(const char *text, int units, sds_real *result);
SDS_API sds_real SDS_CALL sds_distance(const sds_point a, const sds_point b);
SDS_API sds_real SDS_CALL sds_angle(const sds_point a, const sds_point b);
SDS_API int SDS_CALL sds_trans(const sds_point point, const struct sds_resbuf *from,
                               const struct sds_resbuf *to, int displacement, sds_point result);
SDS_API int SDS_CALL sds_wcmatch(const char *text, const char *pattern);
SDS_API int SDS_CALL sds_findfile(const char *name, char *result);

/* ---- host commands ----------------------------------------------------- */
SDS_API int SDS_CALL sds_command(int type, ...);
SDS_API int SDS_CALL sds_PostCommand(const char *text);

/* ---- memory ------------------------------------------------------------ */
SDS_API struct sds_resbuf *SDS_CALL sds_newrb(int type);
SDS_API struct sds_resbuf *SDS_CALL sds_buildlist(int type, ...);
/* Releases the node and the chain after it. ListRemoveAt and RemoveXDataApp set the last node's
   rbnext to null first so that only the intended nodes go. */
SDS_API int SDS_CALL sds_relrb(struct sds_resbuf *list);
/* Strings put into host lists come from here and go back through sds_free. ResizeString allocates
   its buffer this way. */
SDS_API void *SDS_CALL sds_malloc(size_t size);
SDS_API void SDS_CALL sds_free(void *block);

/* ---- colours ----------------------------------------------------------- */
SDS_API long SDS_CALL sds_getrgbvalue(int colour);

/* The one function a plug-in exports. */
typedef void(SDS_CALL *SDS_EntryPointFunc)(void);

#ifdef __cplusplus
}
#endif

/* Size of the buffers the host fills for sds_getstring, sds_getinput,
 * sds_getkword, sds_findfile, sds_rtos and friends. */
#define SDS_MAX_STRING 512

#endif
