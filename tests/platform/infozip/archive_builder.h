#pragma once
// Archives built byte for byte with libzip, for the cases our own writer never makes:
// hostile names, links, flagged and unflagged names, damaged data.

#include <sys/stat.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane::testing {

struct ArchiveEntry {
  std::string name;  // the name field's bytes
  std::string content;
  bool utf8_flag = false;  // set the UTF-8 flag; otherwise the bytes go raw
  bool symlink = false;    // Unix mode S_IFLNK, the content being the link's target
  bool stored = false;     // no compression
};

inline void BuildArchive(const std::filesystem::path& path,
                         const std::vector<ArchiveEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const ArchiveEntry& entry : entries) {
    zip_source_t* source =
        zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source,
                                           entry.utf8_flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437);
    if (index < 0) throw std::runtime_error("zip_file_add failed: " + entry.name);
    const auto i = static_cast<zip_uint64_t>(index);
    if (entry.symlink) {
      zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (entry.stored) zip_set_file_compression(archive, i, ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Each central-directory record's name bytes and general-purpose flags, read from the
// archive's bytes (no zip library in between).
struct CentralRecord {
  std::string name;
  std::uint16_t flags = 0;
};

inline std::vector<CentralRecord> CentralDirectory(const std::string& bytes) {
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  std::vector<CentralRecord> records;
  for (std::size_t at = bytes.find("PK\x01\x02");
       at != std::string::npos && at + 46 <= bytes.size(); at = bytes.find("PK\x01\x02", at + 46)) {
    const std::uint16_t name_length = u16(at + 28);
    records.push_back({bytes.substr(at + 46, name_length), u16(at + 8)});
  }
  return records;
}

// The output of a command, and its exit status.
struct CommandOutput {
  std::string text;
  int status = -1;
};

inline CommandOutput RunCommand(const std::string& command) {
  CommandOutput out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.text.append(buffer, n);
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Every path below `root`, relative to it: what an extraction left on disk.
inline std::set<std::string> Tree(const std::filesystem::path& root) {
  std::set<std::string> paths;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    paths.insert(std::filesystem::relative(it->path(), root).string());
  }
  return paths;
}

// Info-ZIP's bare listing of an archive, one name a line.
inline std::vector<std::string> ZipinfoNames(const std::filesystem::path& archive) {
  std::vector<std::string> names;
  std::istringstream lines(RunCommand("unzip -Z1 '" + archive.string() + "' 2>/dev/null").text);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

}  // namespace korvane::testing
