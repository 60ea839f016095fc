// xdata_attach.cpp - xdata: build one application's group of extended data
// value by value and attach it to a picked object.
//
// The group is (1001 application) (1002 "{") values... (1002 "}"). It
// replaces the group the application already had on the object; the groups
// of other applications keep their places.
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "xdata/xdata_commands.h"
#include "xdata/xdata_support.h"

namespace {

const char kApplicationPrompt[] = "\n輸入應用程序名稱: ";
const char kNewApplication[] = "\n%s 個新應用程序。\n";
const char kApplicationRegistered[] = "\n應用程序 %s 已經注冊。\n";
// A name the host can neither register nor finds registered ("*", "a<b").
const char kInvalidApplication[] = "\n無效應用程序名稱。";
const char kExistingXData[] = "\n對象有 %d 字節外部數據 - 新的外部數據將被附加。\n";
const char kValueKeywords[] =
    "STring LAyer 3Real Position DISPlacement Handle DIRection Real DISTance SCale Integer LOng EXit Xit";
const char kValuePrompt[] =
    "\n輸入一個選項 [3Real/方向(DIR)/位移(DISP)/距離(DIST)/句柄(H)/整數(I)/圖層(LA)/長整數(LO)/位置(P)/實數(R)/"
    "比例(SC)/字符串(ST)/退出(X)] <退出>:";
const char kInvalidHandle[] = "\n無效句柄 - 句柄必須存在或為 0。";
const char kInvalidLayer[] = "\n無效圖層名 - 圖層必須存在。";
const char kNoRoom[] = "\n對象無足夠的外部數據空間可用 - 沒有新的外部數據被附加。";
const char kAttached[] = "\n新外部數據被附加。";

enum class Input { Text, Layer, Point, Handle, Real, Distance, Integer, Long };

struct ValueType {
    const char *keyword;
    const char *prompt;
    Input input;
    short code;
};

const ValueType kValueTypes[] = {
    {"STring", "\n輸入 ASCII 字符串: ", Input::Text, 1000},
    {"LAyer", "\n輸入圖層名: ", Input::Layer, 1003},
    {"3Real", "\n指定三個實數數字: ", Input::Point, 1010},
    {"Position", "\n指定三維世界空間位置: ", Input::Point, 1011},
    {"DISPlacement", "\n指定三維世界空間位移: ", Input::Point, 1012},
    {"DIRection", "\n指定三維世界空間方向: ", Input::Point, 1013},
    {"Handle", "\n輸入數據庫句柄: ", Input::Handle, 1005},
    {"Real", "\n輸入實數數字: ", Input::Real, 1040},
    {"DISTance", "\n指定距離: ", Input::Distance, 1041},
    {"SCale", "\n輸入縮放比例: ", Input::Real, 1042},
    {"Integer", "\n輸入 16 位整數: ", Input::Integer, 1070},
    {"LOng", "\n輸入 32 位帶符號長整數: ", Input::Long, 1071},
};

// A string node whose text is a copy in host memory; null when out of memory.
sds_resbuf *NewStringNode(short code, const char *text) {
    sds_resbuf *node = sds_newrb(code);
    if (!node) return nullptr;
    std::size_t length = std::strlen(text);
    node->resval.rstring = static_cast<char *>(sds_malloc(length + 1));
    if (!node->resval.rstring) {
        sds_relrb(node);
        return nullptr;
    }
    std::memcpy(node->resval.rstring, text, length + 1);
    return node;
}

bool LayerExists(const char *name) {
    sds_resbuf *record = sds_tblsearch("layer", name, 0);
    if (!record) return false;
    sds_relrb(record);
    return true;
}

// True when the application is registered; its name then takes the
// spelling of its registration, so that the group names it exactly.
bool ApplicationRegistered(char *name) {
    sds_resbuf *record = sds_tblsearch("appid", name, 0);
    if (!record) return false;
    const sds_resbuf *registered = FindGroupCode(record, 2);
    if (registered && registered->resval.rstring && std::strlen(registered->resval.rstring) == std::strlen(name))
        std::strcpy(name, registered->resval.rstring);
    sds_relrb(record);
    return true;
}

// Asks for one value of the type; the node holding it, or null when nothing
// is to be added (cancel, Enter, a refused layer or handle).
sds_resbuf *AskValue(const ValueType &type) {
    char text[SDS_MAX_STRING] = {};
    switch (type.input) {
    case Input::Text:
        if (sds_getstring(1, type.prompt, text) != RTNORM) return nullptr;
        return NewStringNode(type.code, text);
    case Input::Layer:
        if (sds_getstring(0, type.prompt, text) != RTNORM || !*text) return nullptr;
        if (!LayerExists(text)) {
            sds_printf(kInvalidLayer);
            return nullptr;
        }
        return NewStringNode(type.code, text);
    case Input::Handle: {
        if (sds_getstring(0, type.prompt, text) != RTNORM || !*text) return nullptr;
        sds_name found;
        if (std::strcmp(text, "0") != 0 && sds_handent(text, found) != RTNORM) {
            sds_printf(kInvalidHandle);
            return nullptr;
        }
        return NewStringNode(type.code, text);
    }
    case Input::Point: {
        sds_point point;
        if (sds_getpoint(nullptr, type.prompt, point) != RTNORM) return nullptr;
        sds_resbuf *node = sds_newrb(type.code);
        if (node)
            for (int i = 0; i < 3; ++i) node->resval.rpoint[i] = point[i];
        return node;
    }
    case Input::Real:
    case Input::Distance: {
        sds_real value = 0;
        int status = type.input == Input::Distance ? sds_getdist(nullptr, type.prompt, &value)
                                                   : sds_getreal(type.prompt, &value);
        if (status != RTNORM) return nullptr;
        sds_resbuf *node = sds_newrb(type.code);
        if (node) node->resval.rreal = value;
        return node;
    }
    case Input::Integer:
    case Input::Long: {
        if (type.input == Input::Integer) sds_initget(SDS_RSG_NONEG, nullptr);
        int value = 0;
        if (sds_getint(type.prompt, &value) != RTNORM) return nullptr;
        sds_resbuf *node = sds_newrb(type.code);
        if (!node) return nullptr;
        if (type.input == Input::Integer) node->resval.rint = static_cast<short>(value);
        else node->resval.rlong = static_cast<std::int32_t>(value);
        return node;
    }
    }
    return nullptr;
}

const ValueType *FindValueType(const char *keyword) {
    for (const ValueType &type : kValueTypes)
        if (MbcsEqualNoCase(type.keyword, keyword)) return &type;
    return nullptr;
}

// The value loop: appends a node to `group` for every value entered, until
// Enter, "EXit", "Xit" or cancel.
void AskValues(sds_resbuf **group) {
    for (;;) {
        char keyword[SDS_MAX_STRING] = {};
        sds_initget(0, kValueKeywords);
        if (sds_getkword(kValuePrompt, keyword) != RTNORM) return;
        const ValueType *type = FindValueType(keyword);
        if (!type) return;  // EXit or Xit
        if (sds_resbuf *node = AskValue(*type)) ListAppend(group, node);
    }
}

// Asks for the application's name until one is given that is registered or
// can be registered now; false on cancel.
bool AskApplication(char *name) {
    for (;;) {
        if (sds_getstring(0, kApplicationPrompt, name) != RTNORM) return false;
        if (!*name) continue;
        const std::string typed = name;
        if (sds_regapp(name) == RTNORM) {
            sds_printf(kNewApplication, name);
            return true;
        }
        if (ApplicationRegistered(name)) {
            sds_printf(kApplicationRegistered, typed.c_str());
            return true;
        }
        sds_printf(kInvalidApplication);
    }
}

// Links the new group (its -3 marker first) into the entity list: the whole
// group at the end when the object has no extended data, else the group
// without its marker in place of the application's old group, or at the end.
void AttachGroup(sds_resbuf **list, sds_resbuf *group, const char *application) {
    if (!FindGroupCode(*list, -3)) {
        ListAppend(list, group);
        return;
    }
    sds_resbuf *chain = group->rbnext;
    group->rbnext = nullptr;
    sds_relrb(group);  // the marker alone
    if (!HasXDataApp(*list, application) || !RemoveXDataApp(list, chain)) ListAppend(list, chain);
}

}  // namespace

void XdataCommand() {
    sds_name entity;
    if (!xdata::PickHighlighted(entity)) return;
    sds_resbuf *list = xdata::ReadWithXData(entity, "*");
    char application[SDS_MAX_STRING] = {};
    if (!list || !AskApplication(application)) {
        sds_redraw(entity, 4);
        sds_relrb(list);
        return;
    }
    sds_redraw(entity, 4);

    sds_resbuf *group = sds_newrb(-3);
    sds_resbuf *name = NewStringNode(1001, application);
    sds_resbuf *open = NewStringNode(1002, "{");
    if (!group || !name || !open) {
        sds_relrb(group);
        sds_relrb(name);
        sds_relrb(open);
        sds_relrb(list);
        return;
    }
    ListAppend(&group, name);
    ListAppend(&group, open);

    if (const sds_resbuf *existing = FindGroupCode(list, -3)) {
        long size = 0;
        sds_xdsize(existing, &size);
        sds_printf(kExistingXData, static_cast<int>(size));
    }

    AskValues(&group);
    if (sds_resbuf *close = NewStringNode(1002, "}")) ListAppend(&group, close);

    long size = 0, room = 0;
    if (sds_xdsize(group, &size) != RTNORM || sds_xdroom(entity, &room) != RTNORM || size >= room) {
        sds_printf(kNoRoom);
        sds_relrb(group);
    } else {
        AttachGroup(&list, group, application);
        if (sds_entmod(list) == RTNORM) sds_printf(kAttached);
    }
    sds_redraw(entity, 4);
    sds_relrb(list);
}
