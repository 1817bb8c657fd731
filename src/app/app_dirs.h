// The per-user folders that hold Tarvo's files, following the XDG base
// directory rules: $XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_CACHE_HOME when
// they name absolute folders, else ~/.config, ~/.local/share and ~/.cache;
// each joined with the application's identifier. None of them is created
// here: the writer that needs a folder creates it.
#pragma once

#include <filesystem>
#include <string_view>

#include "records/result.h"

namespace tarvo {

// Reverse-DNS identifier of the application; also the name of its folders.
inline constexpr std::string_view kAppIdentifier = "app.tarvo.Tarvo";

// The configuration folder (settings.json); error "no config folder: {why}".
Result<std::filesystem::path> config_dir();

// The data folder (rating.json); error "no data folder: {why}".
Result<std::filesystem::path> data_dir();

// The cache folder (the staged sample); error "cache folder: {why}".
Result<std::filesystem::path> cache_dir();

}  // namespace tarvo
