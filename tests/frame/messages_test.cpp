// The plug-in's literals are stored in Big5; decoding the compiled bytes must
// give back the text as written.
#include <gtest/gtest.h>

#include <string>

#include "frame/command_table.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define HAVE_ICONV 1
#endif

namespace {

#ifdef HAVE_ICONV
// Converts `bytes` from `codepage` to UTF-8; "" with ok false on failure.
std::string ToUtf8(const std::string &bytes, const char *codepage, bool *ok) {
    *ok = false;
    iconv_t cd = iconv_open("UTF-8", codepage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string in = bytes;
    std::string out(in.size() * 4 + 4, '\0');
    char *inp = &in[0];
    size_t inleft = in.size();
    char *outp = &out[0];
    size_t outleft = out.size();
    size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inleft != 0) return "";
    out.resize(out.size() - outleft);
    *ok = true;
    return out;
}
#endif

}  // namespace

TEST(Messages, CompiledTextsAreBig5) {
#ifndef HAVE_ICONV
    GTEST_SKIP() << "no iconv on this platform";
#else
    struct Case {
        const char *compiled;
        const char *utf8;
    } cases[] = {
        {LinkErrorMessage, u8"\n出現錯誤: 不能連接到torvel - %d"},
    };
    for (const Case &c : cases) {
        std::string compiled = c.compiled;
        EXPECT_NE(std::string(c.utf8), compiled) << "the literal was not converted";
        bool ok = false;
        EXPECT_EQ(std::string(c.utf8), ToUtf8(compiled, "CP950", &ok));
        EXPECT_TRUE(ok);
    }
    // The link error text starts with a line feed and 出 (0xA558).
    EXPECT_EQ(std::string("\n\xa5\x58"), std::string(LinkErrorMessage).substr(0, 3));
#endif
}
