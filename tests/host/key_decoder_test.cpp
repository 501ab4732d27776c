// What terminals send for function, cursor and editing keys, decoded into
// the 0 byte and scan code a PC keyboard gave DOS.  Each input carries a
// byte after the sequence ("x") to show exactly how much the sequence takes.
#include <gtest/gtest.h>

#include <string>

#include "host/key_decoder.h"

namespace {

struct KeyCase {
  const char* name;
  std::string input;
  bool complete;
  std::size_t consumed;
  std::string keys;
};

std::string pc(unsigned char scan) { return std::string{'\0', static_cast<char>(scan)}; }

const std::string no_key;

const KeyCase key_cases[] = {
    // Arrows, both cursor-key modes.
    {"csi_up", "\x1b[Ax", true, 3, pc(0x48)},
    {"csi_down", "\x1b[Bx", true, 3, pc(0x50)},
    {"csi_right", "\x1b[Cx", true, 3, pc(0x4D)},
    {"csi_left", "\x1b[Dx", true, 3, pc(0x4B)},
    {"ss3_up", "\x1bOAx", true, 3, pc(0x48)},
    {"ss3_down", "\x1bOBx", true, 3, pc(0x50)},
    {"ss3_right", "\x1bOCx", true, 3, pc(0x4D)},
    {"ss3_left", "\x1bODx", true, 3, pc(0x4B)},
    // Home and End.
    {"csi_home", "\x1b[Hx", true, 3, pc(0x47)},
    {"ss3_home", "\x1bOHx", true, 3, pc(0x47)},
    {"csi_1_tilde_home", "\x1b[1~x", true, 4, pc(0x47)},
    {"csi_7_tilde_home", "\x1b[7~x", true, 4, pc(0x47)},
    {"csi_end", "\x1b[Fx", true, 3, pc(0x4F)},
    {"ss3_end", "\x1bOFx", true, 3, pc(0x4F)},
    {"csi_4_tilde_end", "\x1b[4~x", true, 4, pc(0x4F)},
    {"csi_8_tilde_end", "\x1b[8~x", true, 4, pc(0x4F)},
    // Editing and paging keys.
    {"insert", "\x1b[2~x", true, 4, pc(0x52)},
    {"delete", "\x1b[3~x", true, 4, pc(0x53)},
    {"page_up", "\x1b[5~x", true, 4, pc(0x49)},
    {"page_down", "\x1b[6~x", true, 4, pc(0x51)},
    // F1 to F4: SS3 P-S (xterm), CSI 11~-14~ (rxvt), CSI [A-[D (Linux console).
    {"ss3_f1", "\x1bOPx", true, 3, pc(0x3B)},
    {"ss3_f2", "\x1bOQx", true, 3, pc(0x3C)},
    {"ss3_f3", "\x1bORx", true, 3, pc(0x3D)},
    {"ss3_f4", "\x1bOSx", true, 3, pc(0x3E)},
    {"csi_11_f1", "\x1b[11~x", true, 5, pc(0x3B)},
    {"csi_12_f2", "\x1b[12~x", true, 5, pc(0x3C)},
    {"csi_13_f3", "\x1b[13~x", true, 5, pc(0x3D)},
    {"csi_14_f4", "\x1b[14~x", true, 5, pc(0x3E)},
    {"linux_f1", "\x1b[[Ax", true, 4, pc(0x3B)},
    {"linux_f2", "\x1b[[Bx", true, 4, pc(0x3C)},
    {"linux_f3", "\x1b[[Cx", true, 4, pc(0x3D)},
    {"linux_f4", "\x1b[[Dx", true, 4, pc(0x3E)},
    // F5 to F10.
    {"csi_15_f5", "\x1b[15~x", true, 5, pc(0x3F)},
    {"linux_f5", "\x1b[[Ex", true, 4, pc(0x3F)},
    {"csi_17_f6", "\x1b[17~x", true, 5, pc(0x40)},
    {"csi_18_f7", "\x1b[18~x", true, 5, pc(0x41)},
    {"csi_19_f8", "\x1b[19~x", true, 5, pc(0x42)},
    {"csi_20_f9", "\x1b[20~x", true, 5, pc(0x43)},
    {"csi_21_f10", "\x1b[21~x", true, 5, pc(0x44)},
    // A modifier is ignored.
    {"ctrl_up", "\x1b[1;5Ax", true, 6, pc(0x48)},
    {"shift_end", "\x1b[1;2Fx", true, 6, pc(0x4F)},
    {"ctrl_page_down", "\x1b[6;5~x", true, 6, pc(0x51)},
    {"ctrl_f5", "\x1b[15;5~x", true, 7, pc(0x3F)},
    {"ctrl_f1_csi", "\x1b[1;5Px", true, 6, pc(0x3B)},
    {"modified_ss3_f1", "\x1bO5Px", true, 4, pc(0x3B)},
    // Unknown sequences are consumed whole and give no key.
    {"unknown_tilde_number", "\x1b[99~x", true, 5, no_key},
    {"csi_16_tilde_is_no_key", "\x1b[16~x", true, 5, no_key},
    {"unknown_final_letter", "\x1b[1;5Zx", true, 6, no_key},
    {"private_parameters", "\x1b[?1;2cx", true, 7, no_key},
    {"mouse_report", "\x1b[<0;12;5Mx", true, 10, no_key},
    {"unknown_ss3", "\x1bOZx", true, 3, no_key},
    {"unknown_linux_function", "\x1b[[Zx", true, 4, no_key},
    {"long_parameter_list",
     "\x1b[" + std::string(40, '1') + ";" + std::string(20, '2') + "~x", true, 64, no_key},
    // A byte that cannot be part of a sequence ends it; what came before is
    // dropped and that byte is left for the next key.
    {"control_byte_inside", "\x1b[1\x03x", true, 3, no_key},
    {"escape_inside", "\x1b[1\x1b[A", true, 3, no_key},
    // ESC before anything else is the Escape key and leaves the rest.
    {"escape_then_letter", "\x1bx", true, 1, "\x1b"},
    {"escape_then_escape", "\x1b\x1b[A", true, 1, "\x1b"},
    // Cut short: wait for more.
    {"escape_alone", "\x1b", false, 0, no_key},
    {"csi_alone", "\x1b[", false, 0, no_key},
    {"csi_with_parameter", "\x1b[1", false, 0, no_key},
    {"csi_with_modifier", "\x1b[1;5", false, 0, no_key},
    {"ss3_alone", "\x1bO", false, 0, no_key},
    {"linux_function_alone", "\x1b[[", false, 0, no_key},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyDecoder : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoder, DecodesTheSequence) {
  const KeyCase& c = GetParam();
  EscapeDecoding decoding = decode_escape_sequence(c.input);
  EXPECT_EQ(decoding.complete, c.complete);
  if (!c.complete) return;
  EXPECT_EQ(decoding.consumed, c.consumed);
  EXPECT_EQ(decoding.keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyDecoder, testing::ValuesIn(key_cases),
                         [](const testing::TestParamInfo<KeyCase>& case_info) { return case_info.param.name; });

// The console's scan codes of keys without a character: every key the
// viewer's table names gives 0 and its code; the codes around them (Shift,
// the keypad's * and + and -, F11, F12) give nothing.
TEST(PcKeyFromScanCode, GivesTheViewersKeysAndNothingElse) {
  const std::string used = "\x3b\x3c\x3d\x3e\x3f\x40\x41\x42\x43\x44\x47\x48\x49\x4b\x4d\x4f\x50\x51\x52\x53";
  for (int code = 0; code < 256; ++code) {
    auto byte = static_cast<unsigned char>(code);
    bool is_used = code != 0 && used.find(static_cast<char>(byte)) != std::string::npos;
    std::string expected = is_used ? std::string{'\0', static_cast<char>(byte)} : std::string();
    EXPECT_EQ(pc_key_from_scan_code(byte), expected) << "scan code " << code;
  }
}

}  // namespace
