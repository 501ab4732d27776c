// The ways the log reader maps a block (vector forms and the plain loop),
// for tests that check each: a form the processor lacks falls back to the
// next below it.
#pragma once

#include "log/log_reader.h"

constexpr LogReader::Mapping log_mappings[] = {LogReader::Mapping::avx2, LogReader::Mapping::ssse3,
                                               LogReader::Mapping::plain};

inline const char* log_mapping_name(LogReader::Mapping mapping) {
  switch (mapping) {
    case LogReader::Mapping::avx2: return "AVX2 mapping";
    case LogReader::Mapping::ssse3: return "SSSE3 mapping";
    default: return "plain mapping";
  }
}

// Every reader uses at most `mapping` while this lives.
class LogMappingLimit {
 public:
  explicit LogMappingLimit(LogReader::Mapping mapping) { LogReader::limit_mapping(mapping); }
  ~LogMappingLimit() { LogReader::limit_mapping(LogReader::Mapping::avx2); }
  LogMappingLimit(const LogMappingLimit&) = delete;
  LogMappingLimit& operator=(const LogMappingLimit&) = delete;
};
