// Logs packed as the tests need them, by the tools that pack them on
// Debian (gzip, bzip2, xz, zstd, zip); LZH archives are fixtures of
// tests/golden/packed, made by its make_lzh_fixtures.sh.
#pragma once

#include <string>
#include <utility>
#include <vector>

enum class Packing { gzip, bzip2, xz, zstd, zip_stored, zip_deflated };

const char* packing_name(Packing packing);
// `bytes` packed; for ZIP as its one file NIF0904.LOG.
std::string packed_by_tool(Packing packing, const std::string& bytes);
// A ZIP archive of the files (name, bytes), a name ending in "/" a
// directory, in this order; `zip_options` as zip takes them ("-0" stores,
// "-P WORD" encrypts).
std::string zip_archive(const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& zip_options = "");
// A fixture of tests/golden/packed.
std::string packed_fixture(const std::string& name);
