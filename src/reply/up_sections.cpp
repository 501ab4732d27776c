/*
 * Turns a reply target into lines of a terminal macro that uploads the reply file to a forum or
 * sends it as mail. The macro text lies in constant templates with placeholders in braces. Each of
 * the two writers formats the numbers, builds a table from placeholder name to value and hands its
 * templates to write_macro_lines in the order the macro has to run. The reply section is put
 * together from shared pieces and from pieces picked by whether the message number is 0; the mail
 * section is one template. The target is only read: its section number is raised by register_reply
 * after the write.
 */
#include "reply/up_sections.h"

#include "host/decimal_text.h"
#include "macro/macro_file.h"

namespace {

// A reply: to the forum, into the conference, then RE to the message (or SAY
// for a new one), upload the reply file and register it.  The pieces in the
// order they are written; where a new message and a comment part ways, a
// piece for each.
constexpr std::string_view res_up_entry[] = {
    "#######[tobi482.exe]  このmacroは返事アップをします。##########\n",
    "   PRINTCR(\"■■■　{forum}  res-upだよーん (..) ■■■\")\n",
    "   SEND(\"GO {forum}\\R\")\n",
    "   WAIT(\"{forum}\")\n",
    "   WAIT(\":お知らせ\")\n",
    "   WAIT(\"E:終了\")\n",
    "   WAIT(\"\\010＞\")\n",
    "#======[MES 2]=======#\n",
    "   SEND(\"MES {conference}\\R\")\n",
    "   WAIT(\"－会議室\")\n",
    "   WAIT(\"{conference}\")\n",
    "   WAIT(\"電子会議 (1:発\")\n",
    "   WAIT(\"\\010＞\")\n",
    "#======[RES ]========#\n",
    "RESUP{section}:\n",
    "   STRCAT(E$,\"{file}\")\n",
    "   JUMPFILEN(E$,\"REND{section}\")\n",
};
// The doubled backslash leaves \R in the macro file as two characters, for the macro language to
// read.
constexpr std::string_view res_up_new_message[] = {
    "SEND(\"SAY\\R\")\n",
};
// With reply_to_number 137 this becomes SEND("RE 137\R").
constexpr std::string_view res_up_comment[] = {
    "   SEND(\"RE {message}\\R\")\n",
};
// Opens the SWITCH that the pieces after it continue; its END comes in res_up_end, so these pieces
// cannot be reordered or written alone. The GOTO returns to the RESUP label written by
// res_up_entry, which must carry the same section number.
constexpr std::string_view res_up_miss_case[] = {
    "   SWITCH\n",
    "     #=====[MISS]======#\n",
    "     CASE(\"◆番号又はコマンドを入力して下さい◆\")\n",
    "         WAIT(\"電子会議 (1:発\")\n",
    "         WAIT(\"\\010＞\")\n",
    "        GOTO(\"RESUP{section}\")\n",
};
// Answers 1, message, at the attribute prompt; the upload lines that follow belong to this CASE.
constexpr std::string_view res_up_new_message_cases[] = {
    "     CASE(\"属性 (1:メッセージ　2:コメント)\")\n",
    "        SEND(\"1\\R\")\n",
};
// Has no SEND of its own: the upload lines follow directly under this CASE.
constexpr std::string_view res_up_comment_cases[] = {
    "     #======[ res macro]=====#\n",
    "     CASE(\"へのコメント\")\n",
};
// Names the file through E$, which res_up_entry has set, so it holds no placeholder.
constexpr std::string_view res_up_upload[] = {
    "         WAIT(\"本文（300 行まで　終了\")\n",
    "         IFFILEY(E$)\n",
    "         UPTEXT(2,E$)\n",
    "         SEND(\"/E\\R\")\n",
    "         WAIT(\"修正 (1:修正する　2:しな\")\n",
    "         WAIT(\"：\")\n",
    "         SEND(\"2\\R\")\n",
};
// Sends the title and confirms it. The last 1, which registers the message, comes from the start
// of res_up_end.
constexpr std::string_view res_up_title_and_register[] = {
    "        WAIT(\"題名 (漢字で20文字まで)\")\n",
    "        SEND(\"{title}\\R\")\n",
    "        WAIT(\"確認\")\n",
    "        WAIT(\"1:OK  2:NG\")\n",
    "        SEND(\"1\\R\")\n",
};
// Stops after the prompt's text, because res_up_end begins with the wait for its colon and the
// answer 1.
constexpr std::string_view res_up_register[] = {
    "         WAIT(\"登録 (1:登録する  2:しな\")\n",
};
// Closes the SWITCH before the REND label, so the jump from res_up_entry lands behind the whole
// upload, at the way back to the top menu.
constexpr std::string_view res_up_end[] = {
    "         WAIT(\"：\")\n",
    "         SEND(\"1\\R\")\n",
    "         WAIT(\"登録完了\")\n",
    "         IFFILEY(E$)\n",
    "         DELFILE(E$)\n",
    "         WAIT(\"電子会議 (1:発\")\n",
    "         WAIT(\"\\010＞\")\n",
    "         SEND(\"TT\\R\")\n",
    "    #=====[ GOMI ]======#\n",
    "    CASE (\"電子会議 (1:発\")\n",
    "         WAIT(\"\\010＞\")\n",
    "         SEND(\"TT\\R\")\n",
    "   END\n",
    "REND{section}:\n",
    "#======[ TOP MENU ]=====#\n",
    "     SWITCH\n",
    "         CASE(\"NIFTY-Serve \")\n",
    "              WAIT(\"1. サービス案内・検索\")\n",
    "              WAIT(\"\\010＞\")\n",
    "         CASE(\"＞\")\n",
    "              SEND(\"TT\\R\")\n",
    "              WAIT(\"NIFTY-Serve \")\n",
    "              WAIT(\"1. サービス案内・検索\")\n",
    "              WAIT(\"\\010＞\")\n",
    "    END\n",
    "VCLEAR\n",
    "###[ TOBI482.EXE & NIFTY.MAC ]###\n",
};
// A mail: to the mail service, upload the reply file with a title and one
// recipient, send it.
constexpr std::string_view mail_up_lines[] = {
    "#======[MAIL]======#\n",
    "PRINTCR(\"■■■　ＭＡＩＬ　ＵＰだよーん (..) ■■■\")\n",
    "   SEND(\"GO MAIL\\R\")\n",
    "   WAIT(\"電子メール（1:受信　2:送信　\")\n",
    "   WAIT(\"\\010＞\")\n",
    "   STRCAT(E$,\"{file}\")\n",
    "   JUMPFILEN(E$,\"REND{section}\")\n",
    "   SEND(\"2\\R\")\n",
    "   WAIT(\"本文（300 行まで　終\")\n",
    "   IFFILEY(E$)\n",
    "   UPTEXT(2,E$)\n",
    "   SEND(\"/E\\R\")\n",
    "   WAIT(\"修正 (1:修正する　2:しな\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"2\\R\")\n",
    "   WAIT(\"題名 (漢字で20文字まで)\")\n",
    "   WAIT(\"：\")\n",
    "        SEND(\"{title}\\R\")\n",
    "   WAIT(\"確認\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"1\\R\")\n",
    "   WAIT(\"宛先 (IDか同報グル\")\n",
    "   WAIT(\"：\")\n",
    "        SEND(\"{recipient}\\R\")\n",
    "   WAIT(\"(1:OK  2:NG)\")\n",
    "   SEND(\"1\\R\")\n",
    "   WAIT(\"宛先 (IDか同報グル\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"\\R\")\n",
    "   WAIT(\"送信 (1:送信する　2:しな\")\n",
    "   WAIT(\"：\")\n",
    "   SEND(\"1\\R\")\n",
    "   WAIT(\"送信完了\")\n",
    "   IFFILEY(E$)\n",
    "   DELFILE(E$)\n",
    "   WAIT(\"電子メール（1:受信　2:送信　\")\n",
    "REND{section}:\n",
    "   SEND(\"TT\\R\")\n",
    "VCLEAR\n",
    "###[ TOBI482.EXE & NIFTY.MAC ]###\n",
};

// The longest value a placeholder takes: a title.
constexpr std::size_t longest_value = decltype(ReplyTarget::reply_title)::max_length;
// Widening one of these fields beyond the title stops the build here, since longest_value would no
// longer bound every text value.
static_assert(decltype(ReplyTarget::reply_forum)::max_length <= longest_value);
static_assert(decltype(ReplyTarget::res_file_name)::max_length <= longest_value);
static_assert(decltype(ReplyTarget::mail_to_id)::max_length <= longest_value);
// Covers the templates that contain placeholders; one that gains its first placeholder belongs in
// this list too.
static_assert(fits_line_buffer(res_up_entry, longest_value) && fits_line_buffer(res_up_comment, longest_value) &&
              fits_line_buffer(res_up_miss_case, longest_value) &&
              fits_line_buffer(res_up_title_and_register, longest_value) &&
              fits_line_buffer(res_up_end, longest_value) && fits_line_buffer(mail_up_lines, longest_value));

}  // namespace

// Writes 17 + 1 + 6 + 2 + 7 lines, then 5 for a new message or 1 for a comment, then 27: 65 or 61
// in all.
void write_res_up_section(DosTextFile& macro, const ReplyTarget& target) {
  const bool new_message = target.reply_to_number == 0;
  // These texts are named locals because the table below holds views of them, which must stay
  // valid until the last write.
  const DecimalText conference = decimal(target.conference_number);
  const DecimalText message = decimal(target.reply_to_number);
  const DecimalText section = decimal(target.up_sequence);
  const MacroFields fields{{"forum", target.reply_forum.view()}, {"conference", conference.view()},
                           {"section", section.view()},          {"file", target.res_file_name.view()},
                           {"message", message.view()},          {"title", target.reply_title.view()}};
  begin_macro_section(macro);
  write_macro_lines(macro, res_up_entry, fields);
  write_macro_lines(macro, new_message ? MacroTemplate(res_up_new_message) : MacroTemplate(res_up_comment), fields);
  write_macro_lines(macro, res_up_miss_case, fields);
  // Neither choice has a placeholder, so no table is passed.
  write_macro_lines(macro, new_message ? MacroTemplate(res_up_new_message_cases) : MacroTemplate(res_up_comment_cases));
  write_macro_lines(macro, res_up_upload);
  // The two arrays differ in length and so in type; MacroTemplate gives both branches of the
  // conditional one type.
  write_macro_lines(macro, new_message ? MacroTemplate(res_up_title_and_register) : MacroTemplate(res_up_register), fields);
  write_macro_lines(macro, res_up_end, fields);
}

// Uses neither the forum nor the message numbers: the template goes to MAIL by a fixed command. It
// shares up_sequence with the reply sections, so a mail registered as number 3 ends at REND3 and
// the next section of either kind gets 4. The template answers the second recipient prompt with an
// empty line, which leaves mail_to_id the sole recipient.
void write_mail_up_section(DosTextFile& macro, const ReplyTarget& target) {
  const DecimalText section = decimal(target.up_sequence);
  begin_macro_section(macro);
  write_macro_lines(macro, mail_up_lines,
                    {{"file", target.res_file_name.view()}, {"section", section.view()},
                     {"title", target.reply_title.view()}, {"recipient", target.mail_to_id.view()}});
}
