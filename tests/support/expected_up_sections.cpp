/*
 * Builds the lines a test expects by loading a golden template, checking its length and
 * overwriting fixed zero-based lines with the target's values. The strings go in byte for byte, so
 * the forum, title and recipient must already be cp932. The two functions share no state and
 * differ only in template and substitutions.
 */
#include "support/expected_up_sections.h"

#include <stdexcept>

#include "support/cp932_text.h"


std::vector<std::string> res_up_lines(const ResUpTarget& t) {
  std::vector<std::string> lines = golden_lines("reply_res_up_template.txt");
  // The indexes below hold only for this exact layout; one line more or less would put text in the
  // wrong place.
  if (lines.size() != 61) throw std::runtime_error("the RES-up template has 61 lines");
  const std::string m = std::to_string(t.conference), r = std::to_string(t.reply_to), n = std::to_string(t.section);
  lines[0] = "#######[tobi482.exe]  このmacroは返事アップをします。##########";
  lines[1] = "   PRINTCR(\"■■■　" + t.forum + "  res-upだよーん (..) ■■■\")";
  lines[2] = "   SEND(\"GO " + t.forum + "\\R\")";
  lines[3] = "   WAIT(\"" + t.forum + "\")";
  lines[8] = "   SEND(\"MES " + m + "\\R\")";
  lines[10] = "   WAIT(\"" + m + "\")";
  lines[14] = "RESUP" + n + ":";
  lines[15] = "   STRCAT(E$,\"" + t.file_name + "\")";
  lines[16] = "   JUMPFILEN(E$,\"REND" + n + "\")";
  lines[23] = "        GOTO(\"RESUP" + n + "\")";
  lines[47] = "REND" + n + ":";
  if (t.reply_to != 0) {
    lines[17] = "   SEND(\"RE " + r + "\\R\")";
    lines[24] = "     #======[ res macro]=====#";
  } else {
    lines[17] = "SEND(\"SAY\\R\")";
    lines[25] = "        SEND(\"1\\R\")";
    const std::vector<std::string> title_block = {
        "        WAIT(\"題名 (漢字で20文字まで)\")",
        "        SEND(\"" + t.title + "\\R\")",
        "        WAIT(\"確認\")",
        "        WAIT(\"1:OK  2:NG\")",
        "        SEND(\"1\\R\")",
    };
    // One template line gives way to five, so a new message has 65 lines and the REND label moves
    // from index 47 to 51. Indexed assignments must therefore come before this.
    lines.erase(lines.begin() + 33);
    lines.insert(lines.begin() + 33, title_block.begin(), title_block.end());
  }
  return lines;
}

std::vector<std::string> mail_up_lines(const MailUpTarget& t) {
  std::vector<std::string> lines = golden_lines("reply_mail_up_template.txt");
  if (lines.size() != 40) throw std::runtime_error("the MAIL-up template has 40 lines");
  const std::string n = std::to_string(t.section);
  lines[5] = "   STRCAT(E$,\"" + t.file_name + "\")";
  lines[6] = "   JUMPFILEN(E$,\"REND" + n + "\")";
  lines[17] = "        SEND(\"" + t.title + "\\R\")";
  lines[23] = "        SEND(\"" + t.recipient + "\\R\")";
  lines[36] = "REND" + n + ":";
  return lines;
}
