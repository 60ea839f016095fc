// The Gallery readers are fuzzed without a host: the plug-in's text and
// file-name conversion asks the host for its code page, and here no host
// answers (the conversion then takes its default, 950).
#include "frame/sds.h"

extern "C" {

int SDS_CALL sds_getvar(const char *, struct sds_resbuf *) { return RTERROR; }
void SDS_CALL sds_free(void *) {}

}  // extern "C"
