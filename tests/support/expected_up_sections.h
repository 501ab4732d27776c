// The RES-up and MAIL-up sections as the macro file must hold them, built
// from the template golden files and the substitutions of each line.
#pragma once

#include <string>
#include <vector>

struct ResUpTarget {
  std::string forum;  // cp932
  int conference = 0;
  int reply_to = 0;
  int section = 1;
  std::string file_name = "RES1.res";
  std::string title;  // cp932; used only for a new message
};

struct MailUpTarget {
  std::string recipient;  // cp932
  std::string title;      // cp932
  int section = 1;
  std::string file_name = "RES1.res";
};

std::vector<std::string> res_up_lines(const ResUpTarget& target);
std::vector<std::string> mail_up_lines(const MailUpTarget& target);
