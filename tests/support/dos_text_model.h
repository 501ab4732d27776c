// The reference for the capture-log reader: what a DOS text stream read with
// fgets into a buffer of 88 bytes gives, taken byte by byte.  Shared by the
// reader's tests and its fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class DosTextModel {
 public:
  static constexpr std::size_t read_limit = 87;

  // A byte 1Ah ends the data.
  explicit DosTextModel(std::string_view file) : data_(file.substr(0, file.find('\x1a'))) {}

  std::string read() {
    std::string piece;
    if (position_ >= data_.size()) {
      at_end_ = true;
      return piece;
    }
    while (piece.size() < read_limit) {
      if (position_ >= data_.size()) {
        at_end_ = true;
        break;
      }
      char byte = data_[position_];
      if (byte == '\r' && position_ + 1 < data_.size() && data_[position_ + 1] == '\n') {
        piece.push_back('\n');
        position_ += 2;
        break;
      }
      piece.push_back(byte);
      ++position_;
      if (byte == '\n') break;
    }
    return piece;
  }

  void seek(std::size_t position) {
    position_ = position;
    at_end_ = false;
  }
  bool at_end() const { return at_end_; }
  std::size_t position() const { return position_; }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

// Every read of a whole file, from the first to the last that gives bytes.
inline std::vector<std::string> dos_text_reads(std::string_view file) {
  DosTextModel model(file);
  std::vector<std::string> reads;
  for (std::string read = model.read(); !read.empty(); read = model.read()) reads.push_back(read);
  return reads;
}
