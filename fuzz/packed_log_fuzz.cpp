// A packed log of any bytes: told by its first bytes, opened or refused,
// unpacked as far as it goes without a crash or a hang, and the temporary
// file holds exactly what the unpacking says it made.  An archive of
// several files opens each of its files by name.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "host/file_access.h"
#include "host/packed_log.h"

namespace {

// The input as a file: a memory file, named through /proc.
const std::string& input_file(const std::uint8_t* data, std::size_t size) {
  static int descriptor = memfd_create("packed_log", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  FUZZ_CHECK(descriptor >= 0);
  FUZZ_CHECK(ftruncate(descriptor, 0) == 0);
  FUZZ_CHECK(pwrite(descriptor, data, size, 0) == static_cast<ssize_t>(size));
  return path;
}

constexpr std::int64_t unpack_limit = 1 << 22;

void check_unpacking(PackedLog& log) {
  packed_log_unpack_to(log, unpack_limit);
  const UnpackProgress& progress = packed_log_progress(log);
  FUZZ_CHECK(progress.end != UnpackProgress::End::not_yet || progress.length >= unpack_limit);
  FUZZ_CHECK(progress.end != UnpackProgress::End::damaged || !progress.reason.empty());
  // The file holds the bytes made, no more.
  char probe[1];
  if (progress.length > 0) FUZZ_CHECK(file_read_at(packed_log_descriptor(log), probe, 1, progress.length - 1) == 1);
  FUZZ_CHECK(file_read_at(packed_log_descriptor(log), probe, 1, progress.length) == 0 ||
             progress.length >= unpack_limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = input_file(data, size);
  std::string_view first(reinterpret_cast<const char*>(data), size < packed_form_sample_size ? size : packed_form_sample_size);
  PackedForm told = packed_form_of(first);
  PackedLogOpening opening = open_packed_log(path.c_str(), "");
  using Outcome = PackedLogOpening::Outcome;
  FUZZ_CHECK(opening.outcome == Outcome::plain || opening.form == told);
  if (told == PackedForm::plain) FUZZ_CHECK(opening.outcome == Outcome::plain);
  for (const std::string& name : opening.member_names) FUZZ_CHECK(!name.empty() && !name.ends_with('/'));
  if (opening.outcome == Outcome::several_members) {
    FUZZ_CHECK(opening.member_names.size() > 1);
    for (const std::string& name : opening.member_names) {
      PackedLogOpening member = open_packed_log(path.c_str(), name);
      FUZZ_CHECK(member.outcome != Outcome::no_such_member && member.outcome != Outcome::several_members);
      if (member.outcome == Outcome::opened) check_unpacking(*member.log);
    }
  }
  if (opening.outcome == Outcome::opened) check_unpacking(*opening.log);
  return 0;
}
