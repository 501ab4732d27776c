// Packed logs in the library: the form told by the first bytes, and the
// unpacking pulled as far as it is asked for.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/file_access.h"
#include "host/packed_log.h"
#include "support/packed_forms.h"
#include "support/run_scripts.h"
#include "support/temporary_directory.h"

namespace {

using namespace std::string_literals;

// Each opening is run through packed_form_of alone, with no file behind it. Near misses stand
// beside the real forms, so a check that looks at too few bytes fails here.
TEST(PackedForm, IsToldByTheFirstBytes) {
  struct FormCase {
    std::string first_bytes;
    PackedForm form;
  };
  // The s suffix keeps the zero bytes: as a plain C string the first gzip entry would end after
  // three of its eight bytes. "\xfd" stands apart from "7zXZ" because the 7 would otherwise be
  // read as another hex digit.
  const FormCase cases[] = {
      {"\x1f\x8b\x08\x00\x00\x00\x00\x00"s, PackedForm::gzip},
      {"\x1f\x8b\x07"s, PackedForm::plain},  // a method gzip never had
      {"\x1f\x8b"s, PackedForm::plain},
      {"BZh91AY&SY"s, PackedForm::bzip2},
      {"BZh1\x17\x72\x45\x38\x50\x90"s, PackedForm::bzip2},  // the empty stream
      {"BZh0\x31"s, PackedForm::plain},
      {"BZh9 text"s, PackedForm::plain},
      {"\xfd" "7zXZ\0\0\x04"s, PackedForm::xz},
      {"\xfd" "7zXZ"s, PackedForm::plain},
      {"\x28\xb5\x2f\xfd\x24\x00"s, PackedForm::zstd},
      {"PK\x03\x04\x14\x00"s, PackedForm::zip},
      {"PK\x05\x06\0\0"s, PackedForm::zip},  // an empty archive
      {"PK\x01\x02"s, PackedForm::plain},
      {"PKZIP is"s, PackedForm::plain},
      {"\x1f\x00-lh5-"s, PackedForm::lzh},
      {"!\xa0-lh0-"s, PackedForm::lzh},
      {"-\x00-lhd-"s, PackedForm::lzh},  // a directory first
      {"\x1f\x00-lzs-"s, PackedForm::lzh},
      {"  -lh5 "s, PackedForm::plain},
      {"-lh5-  "s, PackedForm::plain},
      {"NIFTY-Serve     TOP"s, PackedForm::plain},
      {""s, PackedForm::plain},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(packed_form_of(c.first_bytes), c.form) << packed_form_name(c.form) << ": " << c.first_bytes;
  }
}

// The unpacked length after asking for `wanted` bytes of the log.
std::int64_t length_after(PackedLog& log, std::int64_t wanted) {
  // The length wanted is a total from the start of the log, not an addition: 500 after 1000
  // unpacks nothing more.
  packed_log_unpack_to(log, wanted);
  return packed_log_progress(log).length;
}

TEST(PackedLogUnpacking, GoesAsFarAsAskedAndReadsBackAsTheLog) {
  const std::string log = numbered_log(40000);
  for (Packing packing : {Packing::gzip, Packing::xz, Packing::zip_deflated}) {
    SCOPED_TRACE(packing_name(packing));
    TemporaryDirectory directory;
    directory.write_file("packed", packed_by_tool(packing, log));
    PackedLogOpening opening = open_packed_log((directory.directory() / "packed").c_str(), "");
    // An ASSERT, since the next line dereferences the log and must not be reached when the opening
    // failed.
    ASSERT_EQ(opening.outcome, PackedLogOpening::Outcome::opened);
    PackedLog& packed = *opening.log;
    EXPECT_EQ(packed_log_progress(packed).length, 0) << "nothing is unpacked before it is asked for";
    std::int64_t first = length_after(packed, 1000);
    // Unpacking may run past the 1000 bytes asked for, so only bounds are checked: at least 1000
    // and less than half the log.
    EXPECT_GE(first, 1000);
    EXPECT_LT(first, static_cast<std::int64_t>(log.size()) / 2) << "not the whole log at once";
    EXPECT_EQ(packed_log_progress(packed).end, UnpackProgress::End::not_yet);
    EXPECT_EQ(length_after(packed, 500), first) << "what is there already is not unpacked again";
    // More than any log holds, so the unpacking stops at the log's own end and the length is its
    // exact size.
    EXPECT_EQ(length_after(packed, INT64_MAX), static_cast<std::int64_t>(log.size()));
    EXPECT_EQ(packed_log_progress(packed).end, UnpackProgress::End::whole);
    // One byte more than the log, so that a surplus byte in the unpacked file would show in the
    // count read.
    std::string back(log.size() + 1, '\0');
    EXPECT_EQ(file_read_at(packed_log_descriptor(packed), back.data(), back.size(), 0),
              static_cast<long long>(log.size()));
    // Drops the spare byte, which would make the comparison fail.
    back.resize(log.size());
    EXPECT_EQ(back, log);
  }
}

}  // namespace
