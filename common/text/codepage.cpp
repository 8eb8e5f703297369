#include "common/text/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "common/errors/automation_error.h"
#include "common/text/utf16.h"

namespace korvane::text {

namespace {

constexpr int kDefaultCodePage = 936;
constexpr int kUtf8 = 65001;

std::atomic<int> g_override{0};

std::string IconvName(int codepage) {
  if (codepage == 936) return "GBK";
  return "CP" + std::to_string(codepage);
}

// Every path goes through here, so the descriptors are opened once per thread and code
// page and reset before each use.
class Converters {
 public:
  ~Converters() {
    for (auto& [key, cd] : map_) {
      if (cd != Invalid()) iconv_close(cd);
    }
  }

  // to_utf8: code page -> UTF-8; otherwise UTF-8 -> code page. Invalid() when iconv does
  // not know the code page.
  iconv_t Get(int codepage, bool to_utf8) {
    const long long key = static_cast<long long>(codepage) * 2 + (to_utf8 ? 1 : 0);
    auto it = map_.find(key);
    if (it == map_.end()) {
      const std::string name = IconvName(codepage);
      iconv_t cd = to_utf8 ? iconv_open("UTF-8", name.c_str()) : iconv_open(name.c_str(), "UTF-8");
      it = map_.emplace(key, cd).first;
    }
    if (it->second != Invalid()) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
  }

  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

 private:
  std::unordered_map<long long, iconv_t> map_;
};

iconv_t Converter(int codepage, bool to_utf8) {
  thread_local Converters converters;
  iconv_t cd = converters.Get(codepage, to_utf8);
  if (cd == Converters::Invalid()) {
    throw AutomationError(vberr::kInvalidProcedureCall,
                          "Unknown code page " + std::to_string(codepage));
  }
  return cd;
}

// Code pages whose first 128 bytes are ASCII, where ASCII text needs no conversion.
bool AsciiCompatible(int codepage) {
  switch (codepage) {
    case 437:
    case 850:
    case 852:
    case 866:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
    case kUtf8:
      return true;
    default:
      return false;
  }
}

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Valid UTF-8 of any bytes: each byte that is not part of a character becomes U+FFFD.
std::string Sanitize(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) AppendUtf8(out, DecodeUtf8(utf8, pos));
  return out;
}

// Code page 1252 has five unassigned bytes that Windows passes through as the C1 controls
// of the same value; iconv rejects them.
bool Is1252Hole(char32_t c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

int ParseCodePage(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value <= 0 || value > 65535) return 0;
  return static_cast<int>(value);
}

}  // namespace

int AnsiCodePage() {
  if (const int set = g_override.load(std::memory_order_relaxed)) return set;
  const int env = ParseCodePage(std::getenv("KORVANE_CODEPAGE"));
  return env ? env : kDefaultCodePage;
}

void SetAnsiCodePage(int codepage) {
  g_override.store(codepage, std::memory_order_relaxed);
}

std::string Utf8ToCodePage(std::string_view utf8, int codepage) {
  if (AsciiCompatible(codepage) && IsAscii(utf8)) return std::string(utf8);
  if (codepage == kUtf8) return Sanitize(utf8);
  std::string in = Sanitize(utf8);
  iconv_t cd = Converter(codepage, false);
  std::string out;
  out.resize(in.size() * 2 + 8);
  char* src = in.data();
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (src_left > 0) {
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      const std::size_t used = out.size() - dst_left;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
      continue;
    }
    // The input is valid UTF-8, so EILSEQ is a character the code page lacks.
    std::size_t pos = static_cast<std::size_t>(src - in.data());
    const char32_t cp = DecodeUtf8(in, pos);
    if (dst_left < 1) {
      const std::size_t used = out.size() - dst_left;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
    }
    *dst++ = (codepage == 1252 && Is1252Hole(cp)) ? static_cast<char>(cp) : '?';
    --dst_left;
    src_left -= static_cast<std::size_t>(in.data() + pos - src);
    src = in.data() + pos;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - dst_left);
  return out;
}

std::string CodePageToUtf8(std::string_view bytes, int codepage) {
  if (AsciiCompatible(codepage) && IsAscii(bytes)) return std::string(bytes);
  if (codepage == kUtf8) return Sanitize(bytes);
  iconv_t cd = Converter(codepage, true);
  std::string in(bytes);
  std::string out;
  out.resize(in.size() * 3 + 8);
  char* src = in.data();
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  const auto grow = [&] {
    const std::size_t used = out.size() - dst_left;
    out.resize(out.size() * 2);
    dst = out.data() + used;
    dst_left = out.size() - used;
  };
  while (src_left > 0) {
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      grow();
      continue;
    }
    // EILSEQ: a byte the code page cannot read; EINVAL: a lead byte cut off at the end.
    // Either way one byte gives one U+FFFD and reading goes on after it.
    if (dst_left < 4) grow();
    const auto b = static_cast<unsigned char>(*src);
    std::string piece;
    AppendUtf8(piece, codepage == 1252 && Is1252Hole(b) ? char32_t{b} : char32_t{0xFFFD});
    for (char c : piece) {
      *dst++ = c;
      --dst_left;
    }
    ++src;
    --src_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace korvane::text
