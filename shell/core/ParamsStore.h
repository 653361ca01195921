#pragma once
// Tarvik's settings key: window state and the values of the input controls of the main
// window, its pages and its dialogs. A QSettings file in the user's configuration folder,
// with the key path as its group.

#include <QSettings>
#include <memory>

inline constexpr char ParamsKeyPath[] = "SOFTWARE/Tessel/Tests/Kestrel/Lumen/Param";

// The file of the store.
QString ParamsFileName();

// The store positioned in the key's group. Without Create, a key that holds no values yet
// counts as missing and gives nullptr; a store that cannot be read gives nullptr too, and so
// does a file refused as a settings file (common/SettingsFile), with or without Create.
std::unique_ptr<QSettings> OpenParamsKey(bool Create);

// Whether the key holds any value.
bool ParamsKeyExists();

// Keeps the store's file read while it lives, for a run of opens such as a program's run: Qt
// reads the file again for each store opened after the last one is gone, but shares one
// reading among stores alive together. Each open still checks the file first, and a file
// changed meanwhile is read again. nullptr when the store cannot be used.
std::unique_ptr<QSettings> HoldParamsStore();
