// registry.h - CRegistry, the maker's small settings store: integer and text
// values under a key of a hive. On Windows it is the system registry; on
// Linux a per-user settings file, "tollex/registry" under $XDG_CONFIG_HOME
// (or ~/.config), which the next run reads back. Texts are bytes of the
// plug-in's code page.
#pragma once

#include <map>
#include <string>

// Hives, with the values of their Windows handles.
enum RegistryHive : unsigned long {
    kHiveCurrentUser = 0x80000001UL,
    kHiveLocalMachine = 0x80000002UL,
};

class CRegistry {
public:
    explicit CRegistry(unsigned long hive = kHiveLocalMachine);
    ~CRegistry();
    CRegistry(const CRegistry &) = delete;
    CRegistry &operator=(const CRegistry &) = delete;

    // Opens (creating when needed) `key` under `hive`; false when it cannot.
    bool Open(unsigned long hive, const char *key);
    void Close();

    // Nonzero when the value exists with that kind and was read.
    int Read(const char *name, int &value);
    int Read(const char *name, std::string &value);
    // Nonzero when the value was stored.
    int Write(const char *name, int value);
    int Write(const char *name, const char *value);

    // Where the settings file lives (Linux); empty on Windows or when no
    // folder can be found.
    static std::string SettingsFilePath();

private:
    unsigned long hive_;
    void *handle_ = nullptr;  // the open key (Windows)
    std::string section_;     // "hive\key" (the settings file)
    bool open_ = false;
};
