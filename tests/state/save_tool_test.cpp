// The save tool, run as a process on real files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "src/state/file_io.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"
#include "src/state/server_save.h"
#include "tests/support/temp_dir.h"

// Runs the wardrobe-save tool as a child process, so exit status, standard output and standard
// error are checked as a caller meets them. Tests write their inputs into the fixture's temporary
// directory, and run() redirects the three standard streams to files there; dumpJson() adds the
// check for success and the parsing. Status 1 means the input was refused, 2 that the command line
// was wrong. The declaration lets run() hand the test's own environment to the child.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using nlohmann::json;

// The status stays -1 when the tool could not be started or did not exit normally, so a crash
// never matches an expected 0, 1 or 2.
struct ToolRun {
  int status = -1;
  Bytes out;
  std::string err;
};

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string tool() {
  const char* bin = std::getenv("WARDROBE_BIN_DIR");
  // The fallback is a relative path, so without the variable the tests must be started from the
  // directory that holds build.
  return std::string(bin != nullptr ? bin : "build/bin") + "/wardrobe-save";
}

class SaveToolTest : public ::testing::Test {
 protected:
  // Runs the tool with `input` on standard input; captures its output and status.
  ToolRun run(std::vector<std::string> args, const Bytes& input = {}) {
    // Files instead of pipes: the parent reads only after the child has ended, and a full pipe
    // would block a child with much output. Later runs of the same test reuse these names, so the
    // results are copied into ToolRun before returning.
    fs::path in = dir.path() / "stdin", out = dir.path() / "stdout", err = dir.path() / "stderr";
    writeFile(in, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string path = tool();
    // The program path becomes argv[0]. It must be inserted before the pointers are collected,
    // since inserting moves the strings and would leave the pointers dangling.
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    ToolRun result;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = state::ReadWholeFile(out).value_or(Bytes{});
    auto e = state::ReadWholeFile(err).value_or(Bytes{});
    result.err.assign(e.begin(), e.end());
    return result;
  }

  json dumpJson(const std::vector<std::string>& args) {
    ToolRun r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // With exceptions off, bad output gives a discarded value and the test's later checks fail,
    // instead of an exception ending the test.
    return json::parse(std::string(r.out.begin(), r.out.end()), nullptr, false);
  }

  fs::path file(const std::string& name, const Bytes& bytes) {
    fs::path p = dir.path() / name;
    writeFile(p, bytes);
    return p;
  }

  TempDir dir;
};

SaveData someSave() {
  SaveData r;
  r.bgNo = 12;
  r.fps = 2;
  r.bgm = false;
  r.scriptSkip = true;
  r.langChange = 7;
  r.flag[5] = 0x10;   // bit 44, FLAG_ID_CLEAR
  // Byte 19, position 7: 19 * 8 + 7 = 159, the highest bit the record can hold.
  r.flag[19] = 0x80;  // bit 159: no flag of the game, kept as a number
  r.kigae[1][3] = 55;
  return r;
}

KigaeSaveData someKigae() {
  KigaeSaveData r;
  // The repeated word is what the masking test searches for in the output.
  r.IDPass = "0000000000000042secretsecretsecretsecretsecret12";
  r.flag[0] = 0x05;       // ids 0 and 2
  r.flag[124999] = 0x80;  // id 999999
  r.kigae[0][4] = 3;
  return r;
}

TEST_F(SaveToolTest, DumpShowsTheMainRecordByName) {
  json j = dumpJson({"dump", file("save.bin", SaveData::SaveDataToByte(someSave())).string()});
  EXPECT_EQ(j["version"], 1000);
  EXPECT_EQ(j["bgNo"], 12);
  EXPECT_EQ(j["bgm"], false);
  EXPECT_EQ(j["se"], true);
  EXPECT_EQ(j["fps"], 2);
  EXPECT_EQ(j["scriptSkip"], true);
  EXPECT_EQ(j["langChange"], 7);
  EXPECT_EQ(j["flag"], json::parse(R"(["FLAG_ID_CLEAR", 159])"));
  EXPECT_EQ(j["kigae"], json::parse("[[0,0,0,0,0],[0,0,0,55,0]]"));
}

TEST_F(SaveToolTest, KindFollowsNameThenSizeThenFlag) {
  Bytes main = SaveData::SaveDataToByte(someSave());
  Bytes kigae = KigaeSaveData::SaveDataToByte(someKigae());
  Bytes cloud = ServerSave::Encode(someSave(), someKigae());
  // The names "a", "b" and "c" say nothing, so the sizes 77, 125108 and 125121 decide the kind.
  EXPECT_TRUE(dumpJson({"dump", file("a", main).string()}).contains("bgNo"));
  EXPECT_TRUE(dumpJson({"dump", file("b", kigae).string()}).contains("IDPass"));
  EXPECT_TRUE(dumpJson({"dump", file("c", cloud).string()}).contains("payloadVersion"));
  // "kigaeSave.bin" by name even when longer; --kind wins over both.
  Bytes longer = kigae;
  longer.push_back(0);
  EXPECT_TRUE(dumpJson({"dump", file("kigaeSave.bin", longer).string()}).contains("IDPass"));
  EXPECT_TRUE(
      dumpJson({"dump", "--kind", "main", file("kigaeSave.bin", kigae).string()}).contains("bgNo"));

  // 100 bytes match no kind, and the message has to point to the option that settles it.
  ToolRun unknown = run({"dump", file("d", Bytes(100)).string()});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("--kind"), std::string::npos);
}

TEST_F(SaveToolTest, RejectedFilesExitOne) {
  struct Case {
    const char* name;
    size_t size;
    const char* kind;
  };
  // The first, third and fourth sizes are one byte below what their format needs. A null kind
  // leaves the choice to the file name.
  const Case cases[] = {
      {"save.bin", 76, nullptr}, {"save.bin", 0, nullptr}, {"kigaeSave.bin", 125107, nullptr},
      {"x", 125120, "cloud"},    {"y", 3, "main"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"dump"};
    if (c.kind != nullptr) args.insert(args.end(), {"--kind", c.kind});
    args.push_back(file(c.name, Bytes(c.size, 1)).string());
    ToolRun r = run(args);
    EXPECT_EQ(r.status, 1) << c.name << " " << c.size;
    EXPECT_NE(r.err.find("rejected"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_EQ(run({"dump", (dir.path() / "absent.bin").string()}).status, 1);
  // From here on the command line itself is wrong: no file, an unknown kind, or encode without a
  // kind.
  EXPECT_EQ(run({"dump"}).status, 2);
  EXPECT_EQ(run({"dump", "--kind", "other", "x"}).status, 2);
  EXPECT_EQ(run({"encode"}).status, 2);
}

// Anything but a regular file is refused at once; a FIFO once blocked the tool for good (a hang
// here is reported by CTest's timeout).
TEST_F(SaveToolTest, FilesThatAreNotFilesAreRefusedWithoutBlocking) {
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. Both names
  // are tried so that each kind chosen by name is covered.
  for (const char* name : {"save.bin", "kigaeSave.bin"})
    ASSERT_EQ(::mkfifo((dir.path() / name).c_str(), 0600), 0) << name;
  // /dev/zero never reaches an end, so reading it whole could not finish.
  const fs::path cases[] = {dir.path() / "save.bin", dir.path() / "kigaeSave.bin",
                            dir.path() / "folder", dir.path() / "dangling", "/dev/zero"};
  for (const fs::path& p : cases) {
    ToolRun r = run({"dump", p.string()});
    EXPECT_EQ(r.status, 1) << p;
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << p << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << p;
  }
}

TEST_F(SaveToolTest, AFileTooLargeForMemoryIsRefused) {
  fs::path huge = dir.path() / "save.bin";
  std::error_code ec;
  { std::ofstream touch(huge); }
  fs::resize_file(huge, uintmax_t{15} << 40, ec);  // sparse: takes no disk space
  if (ec) GTEST_SKIP() << "this file system has no sparse 15 TiB files: " << ec.message();
  ToolRun r = run({"dump", huge.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
}

TEST_F(SaveToolTest, AccountTextIsMaskedUnlessAsked) {
  fs::path f = file("kigaeSave.bin", KigaeSaveData::SaveDataToByte(someKigae()));
  ToolRun masked = run({"dump", f.string()});
  // An assertion, because the json::parse below throws on text that is not JSON.
  ASSERT_EQ(masked.status, 0);
  std::string text(masked.out.begin(), masked.out.end());
  EXPECT_EQ(text.find("secret"), std::string::npos);
  json j = json::parse(text);
  EXPECT_EQ(j["IDPassMasked"], true);
  EXPECT_EQ(j["flag"], json::parse("[0, 2, 999999]"));
  EXPECT_EQ(j["kigae"][0][4], 3);

  json shown = dumpJson({"dump", "--show-secret", f.string()});
  EXPECT_EQ(shown["IDPass"], someKigae().IDPass);
  EXPECT_FALSE(shown.contains("IDPassMasked"));

  // A masked dump cannot be encoded back into a file that would lose the account.
  ToolRun refused = run({"encode", "--kind", "kigae"}, masked.out);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("masked"), std::string::npos);
}

TEST_F(SaveToolTest, DumpAndEncodeRoundTripEveryKind) {
  struct Case {
    const char* kind;
    Bytes bytes;
  };
  const Case cases[] = {
      {"main", SaveData::SaveDataToByte(someSave())},
      {"kigae", KigaeSaveData::SaveDataToByte(someKigae())},
      {"cloud", ServerSave::Encode(someSave(), someKigae(), 3)},
      {"main", SaveData::SaveDataToByte(SaveData{})},
      {"kigae", KigaeSaveData::SaveDataToByte(KigaeSaveData{})},
  };
  for (const Case& c : cases) {
    fs::path f = file("in.bin", c.bytes);
    // The account text must be shown here, since encode refuses a masked dump. All cases share the
    // name in.bin, so the kind is passed explicitly.
    ToolRun dumped = run({"dump", "--kind", c.kind, "--show-secret", f.string()});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    ToolRun encoded = run({"encode", "--kind", c.kind}, dumped.out);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    // Compares whole files byte for byte, which also covers padding and reserved bytes.
    EXPECT_EQ(encoded.out, c.bytes) << c.kind;
  }
}

TEST_F(SaveToolTest, EncodeRefusesBadJson) {
  // 160 is one past the last flag bit, 4294967296 is 2^32 and would become 0 if cut to 32 bits,
  // and the grid lacks its second row.
  const char* bad[] = {
      "not json",
      R"({"flag": ["FLAG_ID_NO_SUCH"]})",
      R"({"flag": [160]})",
      R"({"bgNo": "one"})",
      R"({"bgNo": 4294967296})",
      R"({"kigae": [[1,2,3,4,5]]})",
      R"([1, 2])",
  };
  for (const char* text : bad) {
    ToolRun r = run({"encode", "--kind", "main"}, Bytes(text, text + std::strlen(text)));
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_TRUE(r.out.empty()) << text;
  }
  // Fields left out keep their defaults.
  const std::string partial = R"({"bgNo": 9, "flag": ["FLAG_ID_TUTORIAL"]})";
  ToolRun r = run({"encode", "--kind", "main"}, Bytes(partial.begin(), partial.end()));
  ASSERT_EQ(r.status, 0) << r.err;
  SaveData want;
  want.bgNo = 9;
  // FLAG_ID_TUTORIAL is bit 80, the lowest bit of byte 10.
  want.flag[10] = 0x01;
  EXPECT_EQ(r.out, SaveData::SaveDataToByte(want));
}

}  // namespace
