// text_convert.h - texts between code pages: the plug-in's GBK texts handed to
// the host in the host's own code page, and names between the host's code
// page and the file system's encoding.
//
// A character the target code page lacks becomes its escape \U+XXXX, the
// host's own way of writing such a character, so that nothing turns into a
// question mark and a name converted there and back is the same name.
#pragma once

#include <string>

// Code page numbers the plug-in meets.
enum : int {
    kCodePageBig5 = 950,
    kCodePageGbk936 = 936,
    kCodePageUtf8 = 65001,
};

// The code page the host works in, from its "SYSCODEPAGE" (then
// "DWGCODEPAGE") system variable ("ANSI_950" ...); 950 when the host names
// none.
int HostCodePage();

// `text` (bytes in code page `from`) in code page `to`. Going from GBK (936)
// to Big5 (950), simplified characters become their traditional forms. ASCII
// text and equal code pages come back unchanged; a byte sequence that is not
// valid in `from` is kept as it is.
std::string ConvertCodePage(const std::string &text, int from, int to);

// A GBK text of the plug-in as the host must be given it.
std::string GbkForHost(const std::string &gbk);

// What the conversion of simplified to traditional Chinese is built on
// ("OpenCC", "iconv" or "Windows"), for messages and tests.
const char *ChineseConversionBackend();

// Names: the host's code page to the file system's encoding (UTF-8 on
// Linux; on Windows the code page names are kept in, see file_system.h) and
// back. Escapes \U+XXXX in a host name stand for the character.
std::string HostNameToUtf8(const std::string &name);
std::string Utf8NameToHost(const std::string &name);
