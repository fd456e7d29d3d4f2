// The file service: each command's success and failure texts, and the scope around it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "support.h"

namespace larkpage {
namespace {

namespace fs = std::filesystem;
using testing::BridgeTest;
using testing::json;
using testing::read_all;
using testing::write_all;

// Sends file commands through the bridge as the page would and compares the whole answer text,
// then looks at the disk directly to see what really happened. Relative paths are joined to the
// data folder by baseDir 14, absolute ones go without it, and outside_ holds what must stay out of
// reach unless it was chosen in the save dialog. Faults are armed in faults_ before the request
// that should meet them, and real full disks, file modes and a racing thread cover what injected
// errors cannot. The parameterized suites run one body over a table of cases.
constexpr std::string_view kNoEntry = "No such file or directory";
// Options that place a relative path in the data folder; the expected error texts then name the
// joined path, as in_data builds it.
const json kAppData = {{"baseDir", 14}};

// Thin wrappers that build each command's arguments, so that a test states only paths and outcome.
// The two expect helpers compare both status and complete body, which makes the wording of an
// error part of what is tested.
class FileService : public BridgeTest {
 protected:
  testing::Answer mkdir(std::string_view path, bool recursive) {
    return invoke("plugin:fs|mkdir",
                  {{"path", path}, {"options", {{"baseDir", 14}, {"recursive", recursive}}}});
  }
  testing::Answer rename(std::string_view from, std::string_view to) {
    return invoke("plugin:fs|rename",
                  {{"oldPath", from},
                   {"newPath", to},
                   {"options", {{"oldPathBaseDir", 14}, {"newPathBaseDir", 14}}}});
  }
  // Without a value the recursive key is left out altogether, so the command's own default is what
  // gets tested; passing false would hide a change of that default.
  testing::Answer remove(std::string_view path, std::optional<bool> recursive = std::nullopt) {
    json options = kAppData;
    if (recursive) options["recursive"] = *recursive;
    return invoke("plugin:fs|remove", {{"path", path}, {"options", options}});
  }
  // Joins with the path operator, so an empty path gives the folder with a trailing slash, and an
  // absolute path would replace the folder instead of landing below it.
  std::string in_data(std::string_view path) const { return (data_ / path).string(); }

  // The body is JSON text: a command with nothing to return answers null, and exists answers true
  // or false. On a wrong status the body is printed, since it holds the error text.
  static void expect_ok(const testing::Answer& answer, std::string_view value = "null") {
    EXPECT_EQ(answer.status(), "ok") << answer.body();
    EXPECT_EQ(answer.body(), value);
  }
  static void expect_error(const testing::Answer& answer, const std::string& text) {
    EXPECT_EQ(answer.status(), "error");
    EXPECT_EQ(answer.body(), text);
  }
};

TEST_F(FileService, MkdirMakesParentsAndAcceptsAnExistingFolderWhenRecursive) {
  expect_ok(mkdir("projects/main/docs", true));
  // The same call again: with recursive set, a folder that is already there counts as success.
  expect_ok(mkdir("projects/main/docs", true));
  EXPECT_TRUE(fs::is_directory(data_ / "projects/main/docs"));
  expect_ok(exists("projects/main/docs"), "true");
}

TEST_F(FileService, MkdirWithoutRecursiveNeedsTheParentAndNoFolderThere) {
  expect_error(mkdir("projects/main", false),
               "failed to create directory at path: " + in_data("projects/main") +
                   " with error: " + std::string(kNoEntry));
  // Only the parent is added, so the next call differs from the failed one in nothing but that.
  // The call after it fails for the opposite reason, since the folder now exists.
  fs::create_directories(data_ / "projects");
  expect_ok(mkdir("projects/main", false));
  expect_error(mkdir("projects/main", false),
               "failed to create directory at path: " + in_data("projects/main") +
                   " with error: File exists");
}

TEST_F(FileService, MkdirCreatesTheApplicationDataFolderItselfOnAFreshMachine) {
  // Takes away the data folder itself, so that the command has to create it along with the three
  // levels below.
  fs::remove_all(data_);
  expect_ok(mkdir("projects/main/snaps", true));
  EXPECT_TRUE(fs::is_directory(data_ / "projects/main/snaps"));
}

TEST_F(FileService, ExistsAnswersFalseInsideAndFailsOutside) {
  expect_ok(exists("projects/missing.json"), "false");
  write_all(outside_ / "secret.txt", "s");
  const std::string outside = (outside_ / "secret.txt").string();
  // The file does exist, yet the answer is a refusal rather than true, so the page learns nothing
  // about files outside its scope.
  expect_error(exists(outside, json::object()), "forbidden path: " + outside);
}

TEST_F(FileService, WritesAndReadsBytesExactly) {
  // Nine bytes: three letters, two for the accented one, a NUL, 0xFF, and CR LF. The explicit
  // length is needed because the constructor would otherwise stop at the NUL. Any text conversion
  // or newline translation on the way would change them.
  const std::string bytes("caf\xC3\xA9\0\xFF\r\n", 9);
  expect_ok(write("doc.json", bytes));
  const testing::Answer read_back = read("doc.json");
  EXPECT_EQ(read_back.status(), "ok");
  EXPECT_EQ(read_back.type(), "application/octet-stream");
  EXPECT_EQ(read_back.body(), bytes);
}

TEST_F(FileService, ASecondShorterWriteLeavesNoTraceOfTheFirst) {
  expect_ok(write("project.json", "{\"title\":\"A very long working title\"}"));
  // Two bytes over a much longer text: if the file were not cut to the new length, the tail of the
  // old title would remain after the braces.
  expect_ok(write("project.json", "{}"));
  EXPECT_EQ(read("project.json").body(), "{}");
  EXPECT_EQ(fs::file_size(data_ / "project.json"), 2u);
}

TEST_F(FileService, WriteHonoursItsOptions) {
  expect_ok(write("log.txt", "one"));
  // Without append the same call would replace the contents, leaving "+two" alone.
  expect_ok(write("log.txt", "+two", {{"baseDir", 14}, {"append", true}}));
  EXPECT_EQ(read_all(data_ / "log.txt"), "one+two");

  // createNew insists on a new file, so an existing one is an error; create set to false, below,
  // is the reverse and insists on an existing file.
  expect_error(write("log.txt", "x", {{"baseDir", 14}, {"createNew", true}}),
               "failed to open file at path: " + in_data("log.txt") + " with error: File exists");
  expect_error(write("absent.txt", "x", {{"baseDir", 14}, {"create", false}}),
               "failed to open file at path: " + in_data("absent.txt") +
                   " with error: " + std::string(kNoEntry));
  // Both refused writes must have failed at opening, before the existing file was cut or the
  // absent one made.
  EXPECT_EQ(read_all(data_ / "log.txt"), "one+two");
  EXPECT_FALSE(fs::exists(data_ / "absent.txt"));
}

TEST_F(FileService, WriteIntoAMissingFolderFailsToOpen) {
  expect_error(write("projects/main/docs/a.json", "{}"),
               "failed to open file at path: " + in_data("projects/main/docs/a.json") +
                   " with error: " + std::string(kNoEntry));
}

TEST_F(FileService, WriteNeedsAPathAndABody) {
  HttpRequest no_path =
      post("plugin:fs|write_text_file", "bytes", key_, "application/octet-stream");
  expect_error(send(no_path), "missing file path");

  // An object is valid JSON but is not a body of bytes, so the command refuses it although the
  // path header is present.
  HttpRequest object_body = post("plugin:fs|write_text_file", R"({"text":"hi"})", key_);
  object_body.headers.emplace_back("path", "x.txt");
  expect_error(send(object_body), "unexpected invoke body");

  // The message channel's list of numbers is a body over the POST too.
  HttpRequest numbers = post("plugin:fs|write_text_file", "[104,105]", key_);
  numbers.headers.emplace_back("path", "n.txt");
  numbers.headers.emplace_back("options", R"({"baseDir":14})");
  expect_ok(send(numbers));
  // 104 and 105 are the bytes of "h" and "i": each number in the list becomes one byte of the
  // file.
  EXPECT_EQ(read_all(data_ / "n.txt"), "hi");
}

TEST_F(FileService, WriteRefusesBadOptionsText) {
  // The options here are a JSON string, which parses but is no object. The second request carries
  // text that does not parse at all, and gets a different message.
  expect_error(write("x.txt", "x", "not json"),
               "invalid args `options` for command `write_text_file`: expected an object, got "
               "string");
  HttpRequest broken = post("plugin:fs|write_text_file", "x", key_, "application/octet-stream");
  broken.headers.emplace_back("path", "x.txt");
  broken.headers.emplace_back("options", "{baseDir");
  expect_error(send(broken), "invalid args `options` for command `write_text_file`: not JSON text");
  EXPECT_FALSE(fs::exists(data_ / "x.txt"));
}

TEST_F(FileService, ReadFailsToOpenAMissingFileAndToReadAFolder) {
  expect_error(read("missing.json"), "failed to open file at path: " + in_data("missing.json") +
                                         " with error: " + std::string(kNoEntry));
  fs::create_directories(data_ / "docs");
  // Linux lets a folder be opened for reading and refuses only the read itself, so this error
  // speaks of reading where the missing file's speaks of opening.
  expect_error(read("docs"), "failed to read file as text at path: " + in_data("docs") +
                                 " with error: Is a directory");
}

TEST_F(FileService, RenameReplacesAnExistingFile) {
  write_all(data_ / "project.json", "old");
  write_all(data_ / "project.json.tmp", "new");
  // This is how the tests save a project: write the complete text beside it, then rename over the
  // old file, so a reader finds either the old or the new contents.
  expect_ok(rename("project.json.tmp", "project.json"));
  EXPECT_EQ(read_all(data_ / "project.json"), "new");
  EXPECT_FALSE(fs::exists(data_ / "project.json.tmp"));

  expect_error(rename("gone.tmp", "project.json"),
               "failed to rename old path: " + in_data("gone.tmp") + " to new path: " +
                   in_data("project.json") + " with error: " + std::string(kNoEntry));
  // A rename whose source is missing must leave its target as it was.
  EXPECT_EQ(read_all(data_ / "project.json"), "new");
}

// Faults injected in the file layer: the request passes every check of the program first, and the
// page gets the service's own text with the CORS headers.
TEST_F(FileService, AFullDiskFailsTheNextWritesAndRenamesWithTheServicesText) {
  write_all(data_ / "project.json", "old");
  write_all(data_ / "project.json.tmp", "new");
  const std::string full = std::make_error_code(std::errc::no_space_on_device).message();
  // Two faults for two operations: the write of project.json takes the first and the rename takes
  // the second. The two refused requests in between must take none, or the rename would succeed
  // and its check would fail.
  faults_.fail_next(2);

  // A request refused before it reaches the disk takes no fault.
  testing::Answer refused = send(post("plugin:fs|write_text_file", "x", "wrong key"));
  EXPECT_EQ(refused.body(), "invalid invoke key");
  const std::string outside = (outside_ / "x").string();
  expect_error(write(outside, "x", json::object()), "forbidden path: " + outside);

  const testing::Answer written = write("project.json", "lost");
  expect_error(written, "failed to write bytes to file at path: " + in_data("project.json") +
                            " with error: " + full);
  // Without this header the browser would keep the error text from the page, which would then see
  // only a failed request.
  EXPECT_EQ(testing::header(written.response.headers, "Access-Control-Allow-Origin"),
            testing::kAppOrigin);
  expect_error(rename("project.json.tmp", "project.json"),
               "failed to rename old path: " + in_data("project.json.tmp") +
                   " to new path: " + in_data("project.json") + " with error: " + full);
  // Neither failure reached the file: the injected write error came before the old contents were
  // cut.
  EXPECT_EQ(read_all(data_ / "project.json"), "old");

  // Both faults are used up, so the same write now goes through.
  expect_ok(write("project.json", "saved"));
  EXPECT_EQ(read_all(data_ / "project.json"), "saved");
}

TEST_F(FileService, InjectedFaultsCanLastUntilSwitchedOffAndCarryTheChosenError) {
  const std::string io_error = std::make_error_code(std::errc::io_error).message();
  // A negative count doesn't run out. The loop writes three times, a.json twice, to show that a
  // repeat fails like the first attempt.
  faults_.fail_next(-1, std::errc::io_error);
  for (const char* name : {"a.json", "b.json", "a.json"}) {
    expect_error(write(name, "x"), "failed to write bytes to file at path: " + in_data(name) +
                                       " with error: " + io_error);
  }
  EXPECT_FALSE(fs::exists(data_ / "a.json"));
  // Zero clears the standing fault; without it the write below would fail as well.
  faults_.fail_next(0);
  expect_ok(write("a.json", "x"));
}

TEST_F(FileService, AWriteOrRenameThatCannotBeMadeDurableFails) {
  const std::string io_error = std::make_error_code(std::errc::io_error).message();
  write_all(data_ / "project.json", "old");

  // The fault strikes at the sync stage, not at the write. Reporting success here would promise
  // the page bytes that a power cut could still lose.
  faults_.fail_next(1, std::errc::io_error, os::WriteFaults::Stage::kSync);
  expect_error(write("project.json.tmp", "new"),
               "failed to write bytes to file at path: " + in_data("project.json.tmp") +
                   " with error: " + io_error);
  // The file the failed write made is not left behind for a reader to take as the project.
  EXPECT_FALSE(fs::exists(data_ / "project.json.tmp"));

  expect_ok(write("project.json.tmp", "new"));
  // A rename also has to be made durable before it counts. What project.json holds after this
  // failure is left open by the test; it only requires that the next write works.
  faults_.fail_next(1, std::errc::io_error, os::WriteFaults::Stage::kSync);
  expect_error(rename("project.json.tmp", "project.json"),
               "failed to rename old path: " + in_data("project.json.tmp") +
                   " to new path: " + in_data("project.json") + " with error: " + io_error);
  expect_ok(write("project.json", "saved"));
  EXPECT_EQ(read_all(data_ / "project.json"), "saved");
}

// A real full disk: the data folder on a small tmpfs filled to the last byte (root only; tests run
// as root, where a read-only folder would prove nothing).
TEST_F(FileService, AFullDiskKeepsThePreviousFileAndLeavesNoTemporaryBehind) {
  // Mounting needs privileges that an ordinary user or a restricted container lacks, so the test
  // is skipped there instead of failing.
  if (::mount("tmpfs", data_.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  // Unmounts when the test body ends, also after a failed assertion and before the fixture is
  // destroyed. MNT_DETACH works even if something still holds a file open there.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{data_};
  const std::string full = std::make_error_code(std::errc::no_space_on_device).message();
  // Has to follow the mount, which hides whatever data_ contained before.
  fs::create_directories(data_ / "projects/main");
  expect_ok(write("projects/main/project.json", "old"));
  {
    // The inner block closes the file before the test goes on. The loop ends when the stream
    // fails, which happens once the tmpfs has no page left.
    std::ofstream filler(data_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  // Whatever a partly filled page still takes: a byte at a time until the disk says no.
  while (write("top-up", std::string(64, 't'), {{"baseDir", 14}, {"append", true}}).status() ==
         "ok") {
  }

  // 20000 bytes take five pages of 4096, more than a full disk can give, so the write fails after
  // the temporary file may already have been created.
  const std::string text(20000, 'w');
  expect_error(write("projects/main/project.json.tmp", text),
               "failed to write bytes to file at path: " +
                   in_data("projects/main/project.json.tmp") + " with error: " + full);
  EXPECT_EQ(read_all(data_ / "projects/main/project.json"), "old");
  // The failed write has to remove the file it made, or a cut-off copy would be left and go on
  // using space.
  EXPECT_FALSE(fs::exists(data_ / "projects/main/project.json.tmp"));

  // With the filler gone there is room for the new text beside the old file, and the usual write
  // and rename succeed.
  fs::remove(data_ / "filler");
  expect_ok(write("projects/main/project.json.tmp", text));
  expect_ok(rename("projects/main/project.json.tmp", "projects/main/project.json"));
  EXPECT_EQ(read_all(data_ / "projects/main/project.json"), text);
}

// ---- a file chosen in the save dialog -------------------------------------------------------

constexpr uid_t kNobody = 65534;

// Adds a file outside the data folder that the user picked, which is the one way an outside path
// becomes writable in these tests. Its helpers read names and file data straight from the disk,
// past the service.
class ChosenFile : public FileService {
 protected:
  // `file` chosen in the save dialog, as an export asks for it.
  void choose(const fs::path& file) {
    // The request must be open before the platform can answer it; the answer then adds the file to
    // the scope of the bridge under test.
    invoke("plugin:dialog|save", {{"options", json::object()}});
    platform_.answer(file);
    // A fatal assertion in a helper ends only the helper; the calling test carries on and is
    // marked as failed.
    ASSERT_EQ(last_answer().status(), "ok") << last_answer().body();
  }
  // The names in `folder`: a replacement leaves no temporary behind, whether it failed or not.
  static std::vector<std::string> names_in(const fs::path& folder) {
    // The iterator's order is unspecified, so a caller that expects more than one name has to
    // sort.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  static struct stat stat_of(const fs::path& file) {
    struct stat info {};
    // Not a fatal check: if stat fails, the failure is recorded and a zeroed result is returned.
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
  }
};

// One way of writing over an existing file. The last two fields are the outcome: the bytes
// afterwards, and whether the inode is still the same, which tells a write in place from a
// replacement by rename.
struct OverwriteCase {
  const char* name;
  bool chosen;  // chosen in the save dialog, else in the data folder
  bool append;
  bool sync_fails;   // the new bytes cannot be made durable
  bool second_name;  // the file has a hard link in another folder
  std::string after;
  bool same_file;  // written in place: the same inode
};

// ChosenFile already is a test fixture, so the parameter comes from the interface class; deriving
// from TestWithParam as well would bring in a second fixture base.
class Overwrites : public ChosenFile, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(Overwrites, LeaveTheOldBytesOrAllTheNewWithTheFilesModeAndOwner) {
  const OverwriteCase& c = GetParam();
  // A folder of its own for the file, so that the listing at the end shows that one name and would
  // reveal a leftover temporary.
  const fs::path folder = (c.chosen ? outside_ : data_) / "exports";
  const fs::path file = folder / "The Salt Road backup.json";
  write_all(file, "old");
  // An unusual mode, so that a replacement created with default permissions would show up in the
  // comparison of modes.
  fs::permissions(file, fs::perms(0640));
  // The writer's own file, written by a program that runs as root: the owner must stay theirs.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  }
  // The second name is placed outside the exports folder to keep it out of the final listing.
  if (c.second_name) fs::create_hard_link(file, outside_ / "linked.json");
  // Taken after the mode, the owner and the link are set: this is the state that the write has to
  // preserve.
  const struct stat before = stat_of(file);
  if (c.chosen) choose(file);

  // Armed last, just before the write, so that nothing else can use up the single fault.
  if (c.sync_fails) faults_.fail_next(1, std::errc::io_error, os::WriteFaults::Stage::kSync);
  // A chosen file is named by its absolute path, so these options carry no base directory.
  const json options = {{"append", c.append}};
  const testing::Answer answer = c.chosen ? write(file.string(), "new", options)
                                          : write("exports/The Salt Road backup.json", "new",
                                                  {{"baseDir", 14}, {"append", c.append}});
  if (c.sync_fails) {
    expect_error(answer, "failed to write bytes to file at path: " + file.string() +
                             " with error: " + std::make_error_code(std::errc::io_error).message());
  } else {
    expect_ok(answer);
  }

  EXPECT_EQ(read_all(file), c.after);
  if (c.second_name) {
    // Renaming a new file over one name would leave the other name with the old bytes. Finding the
    // new bytes here shows that the shared inode itself was written.
    EXPECT_EQ(read_all(outside_ / "linked.json"), c.after);
  }
  const struct stat after = stat_of(file);
  // A rename brings in a new inode. The inode stays for writes in place, and also for a failed
  // replacement, because then the old file was never exchanged.
  EXPECT_EQ(after.st_ino == before.st_ino, c.same_file);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"The Salt Road backup.json"});
}

// Only the first case expects a new inode: a plain write to a chosen file with a single name.
// Appending, a second hard link or a place in the data folder each lead to a write in place, and
// the failing sync keeps the original file with its old bytes.
INSTANTIATE_TEST_SUITE_P(Table, Overwrites,
                         ::testing::Values(OverwriteCase{"ChosenIsReplacedWhole", true, false,
                                                         false, false, "new", false},
                                           OverwriteCase{"ChosenKeepsItsBytesWhenTheWriteFails",
                                                         true, false, true, false, "old", true},
                                           OverwriteCase{"ChosenIsAppendedInPlace", true, true,
                                                         false, false, "oldnew", true},
                                           OverwriteCase{"ChosenWithASecondNameIsWrittenInPlace",
                                                         true, false, false, true, "new", true},
                                           OverwriteCase{"DataFolderFileIsWrittenInPlace", false,
                                                         false, false, false, "new", true},
                                           OverwriteCase{"DataFolderFileIsAppendedInPlace", false,
                                                         true, false, false, "oldnew", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// For the file system, an unprivileged user while it lives: the tests run as root, whom no
// permission stops. setfsuid acts on this thread alone, the one that serves the request.
class AsNobody {
 public:
  // Both calls return the previous id, which the destructor puts back. Once the file-system uid is
  // no longer 0, Linux also takes the file capabilities, such as CAP_DAC_OVERRIDE, out of the
  // thread's effective set, and so the mode bits begin to count.
  AsNobody() : uid_(::setfsuid(kNobody)), gid_(::setfsgid(kNobody)) {}
  // Restores in the reverse order of the constructor, on every way out of the scope.
  ~AsNobody() {
    ::setfsgid(gid_);
    ::setfsuid(uid_);
  }
  // A copy would restore the ids a second time, possibly in the middle of another object's scope.
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;

 private:
  int uid_;
  int gid_;
};

// The modes of the folder and the file decide separately: the folder's whether a new file may be
// made in it, the file's whether its bytes may be changed.
struct PermissionCase {
  const char* name;
  fs::perms folder;
  fs::perms file;
  std::string error;  // after "with error: ", or "" when the write succeeds
  std::string after;
};

// Checks that replacing a file by rename does not get round the file's own mode, and that a folder
// closed to new files does not stop a write that its mode allows.
class Permissions : public ChosenFile, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(Permissions, DecideAsTheyDoForAWriteInPlace) {
  const PermissionCase& c = GetParam();
  // The temporary root and the outside folder must be open to other users, or the unprivileged id
  // could not even reach the exports folder and both cases would fail for the wrong reason.
  fs::permissions(temp_.root(), fs::perms(0755));
  fs::permissions(outside_, fs::perms(0755));
  const fs::path folder = outside_ / "exports";
  const fs::path file = folder / "book.html";
  write_all(file, "old");
  // The user's own file, so that its owner alone does not keep it from being replaced.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  }
  const struct stat before = stat_of(file);
  // The choice is made while the modes are still open; they are tightened only afterwards, so the
  // error can come from the write alone.
  choose(file);
  fs::permissions(file, c.file);
  fs::permissions(folder, c.folder);

  // Declared outside the block because the checks run after the old ids are back, and only the
  // write itself should be served as the unprivileged user.
  testing::Answer answer;
  {
    const AsNobody nobody;
    answer = write(file.string(), "new", json::object());
  }
  // Opened again so that the later checks and the removal of the temporary folder also work when
  // the tests don't run as root.
  fs::permissions(folder, fs::perms(0755));
  if (c.error.empty()) {
    expect_ok(answer);
  } else {
    expect_error(answer,
                 "failed to open file at path: " + file.string() + " with error: " + c.error);
  }
  EXPECT_EQ(read_all(file), c.after);
  // True in both cases: the first file is written in place, and the second is not touched.
  EXPECT_EQ(stat_of(file).st_ino, before.st_ino);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"book.html"});
}

// In the first case 0555 forbids a temporary in the folder, but 0666 lets the file be written, so
// the write falls back to in place. In the second 0777 would allow a temporary and a rename over
// the file, but 0444 forbids writing it, and that has to win.
INSTANTIATE_TEST_SUITE_P(
    Table, Permissions,
    ::testing::Values(PermissionCase{"AFolderThatTakesNoNewFileGetsTheWriteInPlace",
                                     fs::perms(0555), fs::perms(0666), "", "new"},
                      PermissionCase{"AFileThatMayNotBeWrittenIsNotReplacedEither", fs::perms(0777),
                                     fs::perms(0444), "Permission denied", "old"}),
    [](const auto& info) { return std::string(info.param.name); });

// A real full disk under a chosen file: a small tmpfs filled to the last byte (root only).
TEST_F(ChosenFile, AFullDiskKeepsTheOldBytesAndLeavesNoTemporaryBehind) {
  // Mounted on a folder below outside_, so that the replacement's temporary, made beside the
  // chosen file, meets the full disk as well.
  const fs::path disk = outside_ / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path at;
    // Detached when the test body ends, so that the mount is gone before the fixture's folders
    // are.
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  const fs::path file = disk / "backup.json";
  // Written after the mount, so that the file lies on the small disk, and before the filler takes
  // the remaining space.
  write_all(file, "old");
  choose(file);
  {
    // The filler is written with direct system calls, past the service, so it needs no place in
    // the scope. Closing it at the end of the block does not free its pages.
    os::Fd filler(::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(filler.valid());
    // Whole pages, then whatever a partly filled page still takes.
    const std::string block(4096, 'f');
    // A write may be cut short near the end; the loop stops only when a call takes nothing or
    // fails. The single-byte loop then uses up what is left.
    while (::write(filler.get(), block.data(), block.size()) > 0) {
    }
    while (::write(filler.get(), block.data(), 1) > 0) {
    }
  }

  const std::string text(20000, 'w');
  expect_error(write(file.string(), text, json::object()),
               "failed to write bytes to file at path: " + file.string() +
                   " with error: " + std::make_error_code(std::errc::no_space_on_device).message());
  // The new text never fitted, so the chosen file must still be the old one, complete.
  EXPECT_EQ(read_all(file), "old");
  std::vector<std::string> names = names_in(disk);
  // Two names are expected here, and the iterator gives them in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"backup.json", "filler"}));

  fs::remove(disk / "filler");
  // The same write succeeds once there is room, which shows that lack of space was the only
  // obstacle and that the failure left nothing in the way.
  expect_ok(write(file.string(), text, json::object()));
  EXPECT_EQ(read_all(file), text);
}

TEST_F(FileService, RemoveTakesFilesAndEmptyFoldersAndFullOnesOnlyWhenRecursive) {
  // A missing path fails while its metadata is looked up, before any removal is tried, hence the
  // different wording.
  expect_error(remove("missing.json"),
               "failed to get metadata of path: " + in_data("missing.json") +
                   " with error: " + std::string(kNoEntry));
  write_all(data_ / "snaps/a.json", "{}");
  // No recursive option is sent, so the default is in force: it refuses a folder with contents,
  // and the same call succeeds once its only file is gone.
  expect_error(remove("snaps"),
               "failed to remove path: " + in_data("snaps") + " with error: Directory not empty");
  expect_ok(remove("snaps/a.json"));
  EXPECT_FALSE(fs::exists(data_ / "snaps/a.json"));
  expect_ok(remove("snaps"));
  EXPECT_FALSE(fs::exists(data_ / "snaps"));

  write_all(data_ / "full/inner/b.json", "{}");
  expect_ok(remove("full", true));
  EXPECT_FALSE(fs::exists(data_ / "full"));
}

// ---- the scope ----------------------------------------------------------------------------

constexpr std::string_view kTraversal =
    "cannot traverse directory, rewrite the path without the use of `../`";

// One command with its arguments and the complete error text, which names the argument that held
// the bad path.
struct TraversalCase {
  const char* name;
  const char* command;
  json args;
  std::string text;
};

// The paths in this table end inside the data folder when their dots are worked out. They are
// refused all the same, which shows that the rule looks at the path as written and not at where it
// leads.
class Traversal : public FileService, public ::testing::WithParamInterface<TraversalCase> {};

TEST_P(Traversal, IsRefusedEvenWhenThePathEndsInside) {
  const TraversalCase& c = GetParam();
  // The projects folder and its file exist, so that the paths would work if the dots were
  // accepted; a refusal can't be mistaken for a missing entry.
  fs::create_directories(data_ / "projects");
  write_all(data_ / "projects/a.json", "{}");
  const testing::Answer answer = invoke(c.command, c.args);
  expect_error(answer, c.text);
  // Together these show that nothing was carried out: the remove and the rename left the file, and
  // the mkdir and the rename made no target.
  EXPECT_TRUE(fs::exists(data_ / "projects/a.json"));
  EXPECT_FALSE(fs::exists(data_ / "made"));
}

// For mkdir and remove alike, this allows the widest effect, so a path that slipped through would
// leave a visible trace.
const json kRecursive = {{"baseDir", 14}, {"recursive", true}};

// ClimbOutAndBackIn goes from projects up to the data folder, up once more, and down again through
// data/made. StaysInside never leaves the folder: projects/../projects/a.json is just
// projects/a.json. RenameTarget has a good old path, so the message must name newPath.
INSTANTIATE_TEST_SUITE_P(
    Table, Traversal,
    ::testing::Values(
        TraversalCase{"ClimbOutAndBackIn",
                      "plugin:fs|mkdir",
                      {{"path", "projects/../../data/made"}, {"options", kRecursive}},
                      "invalid args `path` for command `mkdir`: " + std::string(kTraversal)},
        TraversalCase{"BareParent",
                      "plugin:fs|exists",
                      {{"path", ".."}, {"options", kAppData}},
                      "invalid args `path` for command `exists`: " + std::string(kTraversal)},
        TraversalCase{"StaysInside",
                      "plugin:fs|remove",
                      {{"path", "projects/../projects/a.json"}, {"options", kAppData}},
                      "invalid args `path` for command `remove`: " + std::string(kTraversal)},
        TraversalCase{"RenameTarget",
                      "plugin:fs|rename",
                      {{"oldPath", "projects/a.json"},
                       {"newPath", "projects/../made"},
                       {"options", {{"oldPathBaseDir", 14}, {"newPathBaseDir", 14}}}},
                      "invalid args `newPath` for command `rename`: " + std::string(kTraversal)}),
    [](const auto& info) { return std::string(info.param.name); });

// Every path that must not be reached, tried with every command. The fixture has links that lead
// out in each way a link can: absolute and relative, to a folder and to a file, dangling, and by a
// hop through a second link.
enum class Refused { kTraversal, kNul, kForbidden };

// A path with the reason it must be refused for. The reason matters because the three kinds of
// refusal have different texts.
struct RefusedPath {
  const char* name;
  std::string path;
  bool base;  // given with baseDir 14, or as an absolute path
  Refused why;
};

// Its setup plants the links and its text function derives the expected message, so that a table
// row needs only the path, the way it is given and the reason.
class RefusedPaths : public FileService, public ::testing::WithParamInterface<RefusedPath> {
 protected:
  void SetUp() override {
    // The two files whose contents are compared at the end: one that must not be read or changed,
    // one that must not be renamed away.
    write_all(outside_ / "secret.txt", "secret");
    write_all(data_ / "a.json", "kept");
    fs::create_directory_symlink(outside_, data_ / "out");
    // A relative target is resolved from the folder that holds the link, so this leads from the
    // data folder to its sibling.
    fs::create_directory_symlink("../outside", data_ / "rel-out");
    fs::create_symlink(outside_ / "secret.txt", data_ / "secret-link");
    // Its target does not exist. A plain open with the create flag would follow the link and make
    // planted.txt outside.
    fs::create_symlink(outside_ / "planted.txt", data_ / "dangling");
    // Points to hop before hop exists, which a symbolic link allows. Resolving chain therefore
    // takes two steps: to hop, then to the outside folder.
    fs::create_directory_symlink(data_ / "hop", data_ / "chain");
    fs::create_directory_symlink(outside_, data_ / "hop");
  }

  // The expected text: traversal and NUL name the argument (not for the write, whose path is a
  // header); outside paths are named joined.
  std::string text(std::string_view command, std::string_view argument) const {
    const RefusedPath& c = GetParam();
    if (c.why == Refused::kForbidden) {
      // The join also suits an absolute path given with a base: the right side replaces the left,
      // so /etc/passwd stays as it is.
      return "forbidden path: " + (c.base ? (data_ / c.path).string() : c.path);
    }
    const std::string reason = c.why == Refused::kTraversal ? std::string(kTraversal)
                                                            : "the path contains a NUL character";
    // The write gets its path from a header, not from a named argument, so its message is the bare
    // reason.
    if (command == "write_text_file") return reason;
    return "invalid args `" + std::string(argument) + "` for command `" + std::string(command) +
           "`: " + reason;
  }
};

// Sends the path through each command in turn, with a harmless partner for the rename, and then
// looks at the disk. If one command lacked the check, either its answer or one of the final checks
// would differ.
TEST_P(RefusedPaths, AreRefusedByEveryCommandAndTouchNothing) {
  const RefusedPath& c = GetParam();
  const json base = c.base ? kAppData : json::object();
  const json base_recursive = c.base ? kRecursive : json{{"recursive", true}};
  // The path under test takes the old side here and has a base only if the table says so; the new
  // side, taken.txt, is always relative and needs one. The next constant is the mirror image.
  const json rename_base =
      c.base ? json{{"oldPathBaseDir", 14}, {"newPathBaseDir", 14}} : json{{"newPathBaseDir", 14}};
  const json rename_to_base =
      c.base ? json{{"oldPathBaseDir", 14}, {"newPathBaseDir", 14}} : json{{"oldPathBaseDir", 14}};

  expect_error(invoke("plugin:fs|exists", {{"path", c.path}, {"options", base}}),
               text("exists", "path"));
  // The command is given the path with /sub added. A forbidden text names the path, so it ends in
  // /sub too; the other two texts name no path and stay the same.
  expect_error(
      invoke("plugin:fs|mkdir", {{"path", c.path + "/sub"}, {"options", base_recursive}}),
      c.why == Refused::kForbidden ? text("mkdir", "path") + "/sub" : text("mkdir", "path"));
  expect_error(invoke("plugin:fs|read_text_file", {{"path", c.path}, {"options", base}}),
               text("read_text_file", "path"));
  expect_error(write(c.path, "overwritten", base), text("write_text_file", "path"));
  // If the old path were accepted, the outside file would be moved to taken.txt, where the page
  // could read it.
  expect_error(invoke("plugin:fs|rename",
                      {{"oldPath", c.path}, {"newPath", "taken.txt"}, {"options", rename_base}}),
               text("rename", "oldPath"));
  expect_error(invoke("plugin:fs|rename",
                      {{"oldPath", "a.json"}, {"newPath", c.path}, {"options", rename_to_base}}),
               text("rename", "newPath"));
  // Recursive, so that a link which was wrongly followed would cost the outside folder its
  // contents.
  expect_error(invoke("plugin:fs|remove", {{"path", c.path}, {"options", base_recursive}}),
               text("remove", "path"));

  EXPECT_EQ(read_all(outside_ / "secret.txt"), "secret");
  EXPECT_EQ(read_all(data_ / "a.json"), "kept");
  std::vector<fs::path> outside;
  for (const auto& entry : fs::directory_iterator(outside_)) outside.push_back(entry.path());
  // The exact listing catches whatever a command might have made outside: planted.txt through the
  // dangling link, or new folders through the others.
  EXPECT_EQ(outside, std::vector<fs::path>{outside_ / "secret.txt"});
  EXPECT_FALSE(fs::exists(data_ / "taken.txt"));
}

// Built from a count and a character, because a string made from a literal would end at its first
// NUL and come out empty.
const std::string kNul(1, '\0');

// The rows cover the three reasons in turn. The last shows that a path need not exist to be
// judged: nothing is at out/new/name.txt, but out is a link that leads outside, so the rest is
// refused with it.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPaths,
    ::testing::Values(
        RefusedPath{"ParentFirst", "../outside/secret.txt", true, Refused::kTraversal},
        RefusedPath{"ParentInTheMiddle", "projects/../../outside/secret.txt", true,
                    Refused::kTraversal},
        RefusedPath{"ParentLast", "projects/..", true, Refused::kTraversal},
        RefusedPath{"ParentAlone", "..", true, Refused::kTraversal},
        RefusedPath{"ParentAfterADot", "./../outside/secret.txt", true, Refused::kTraversal},
        RefusedPath{"ParentInAnAbsolutePath", "/tmp/../etc/passwd", false, Refused::kTraversal},
        RefusedPath{"NulInTheName", "a.json" + kNul + "x", true, Refused::kNul},
        RefusedPath{"NulAlone", kNul, true, Refused::kNul},
        RefusedPath{"AbsoluteOutside", "/etc/passwd", false, Refused::kForbidden},
        RefusedPath{"AbsoluteBesideABase", "/etc/passwd", true, Refused::kForbidden},
        RefusedPath{"LinkToAFolderOutside", "out/secret.txt", true, Refused::kForbidden},
        RefusedPath{"RelativeLinkOutside", "rel-out/secret.txt", true, Refused::kForbidden},
        RefusedPath{"LinkToAFileOutside", "secret-link", true, Refused::kForbidden},
        RefusedPath{"DanglingLinkOutside", "dangling", true, Refused::kForbidden},
        RefusedPath{"LinkToALinkOutside", "chain/secret.txt", true, Refused::kForbidden},
        RefusedPath{"NewNameBelowALinkOutside", "out/new/name.txt", true, Refused::kForbidden}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileService, PercentEncodedDotsAreDecodedOnlyWhereThePathIsEncoded) {
  write_all(outside_ / "secret.txt", "secret");
  // The write's path header is percent-encoded: encoded dots are dots, and refused as such.
  for (const char* encoded : {"%2E%2E/outside/secret.txt", "%2e%2e%2Foutside%2Fsecret.txt",
                              "docs/%2E%2E/%2E%2E/outside/secret.txt"}) {
    HttpRequest request =
        post("plugin:fs|write_text_file", "overwritten", key_, "application/octet-stream");
    // Set by hand so that the header carries the text exactly as listed. In the second spelling
    // the slashes are encoded too, so the path has to be split after decoding, not before.
    request.headers.emplace_back("path", encoded);
    request.headers.emplace_back("options", kAppData.dump());
    expect_error(send(std::move(request)), std::string(kTraversal));
  }
  // A named argument is not encoded: "%2E%2E" is a name like any other, inside the folder.
  expect_ok(mkdir("%2E%2E", true));
  // The folder's real name is the six characters as sent: decoding a named argument would have
  // turned it into a parent step.
  EXPECT_TRUE(fs::is_directory(data_ / "%2E%2E"));
  EXPECT_EQ(read_all(outside_ / "secret.txt"), "secret");
}

TEST_F(FileService, TheFolderItselfIsNeverRemovedOrRenamedAway) {
  write_all(data_ / "projects/main/project.json", "{}");
  // Joining an empty path leaves a trailing slash, and the error text shows the path in that form.
  const std::string root = (data_ / "").string();
  const std::string kept = " with error: the application-data folder itself is kept";
  expect_error(remove("", true), "failed to remove path: " + root + kept);
  // The dot names the same folder in another spelling, and the absolute path below is a third.
  // Comparing the text alone would miss some of them.
  expect_error(remove(".", true), "failed to remove path: " + (data_ / ".").string() + kept);
  expect_error(
      invoke("plugin:fs|remove", {{"path", data_.string()}, {"options", {{"recursive", true}}}}),
      "failed to remove path: " + data_.string() + kept);
  expect_error(rename("", "moved"),
               "failed to rename old path: " + root + " to new path: " + in_data("moved") + kept);
  // The folder is protected as a target as well: moving something onto it would replace it.
  expect_error(rename("projects", ""), "failed to rename old path: " + in_data("projects") +
                                           " to new path: " + root + kept);
  EXPECT_EQ(read_all(data_ / "projects/main/project.json"), "{}");
  // Looking at the folder stays allowed; it is no file to write.
  expect_ok(exists(""), "true");
  expect_error(write("", "x"),
               "failed to open file at path: " + root + " with error: Is a directory");
}

TEST_F(FileService, TraversalInTheWritePathHeaderHasNoArgumentPrefix) {
  // Worked out, this path would end at x.json inside the data folder, so it is the dots that are
  // refused and not the destination.
  expect_error(write("docs/../../data/x.json", "{}"), std::string(kTraversal));
  EXPECT_FALSE(fs::exists(data_ / "x.json"));
}

TEST_F(FileService, DotsInsideANameAreNoTraversal) {
  // Only a complete path component of two dots is a step up. Searching the text for two dots would
  // wrongly refuse both of these names.
  expect_ok(write("..notes", "a"));
  expect_ok(write("draft..2.json", "b"));
  EXPECT_EQ(read_all(data_ / "..notes"), "a");
}

TEST_F(FileService, AbsolutePathsCountOnlyInsideTheFolder) {
  write_all(outside_ / "secret.txt", "s");
  const std::string inside = in_data("inside.txt");
  const std::string outside = (outside_ / "secret.txt").string();
  // A sibling whose name starts like the folder's is outside too.
  const std::string sibling = data_.string() + "-evil/x.txt";
  // The sibling folder really exists, so a check that compared only the start of the text would
  // let the write succeed and leave a file there.
  fs::create_directories(data_.string() + "-evil");

  // Without a base directory an absolute path is still accepted, as long as it lies in the folder.
  expect_ok(write(inside, "i", json::object()));
  EXPECT_EQ(read_all(inside), "i");
  expect_error(write(outside, "overwritten", json::object()), "forbidden path: " + outside);
  expect_error(write(sibling, "x", json::object()), "forbidden path: " + sibling);
  // An absolute path beside a base directory replaces it rather than landing below it.
  expect_error(exists(outside), "forbidden path: " + outside);
  EXPECT_EQ(read_all(outside_ / "secret.txt"), "s");
  EXPECT_FALSE(fs::exists(sibling));
}

TEST_F(FileService, ALinkInsideThatPointsOutsideIsFollowedAndRefused) {
  write_all(outside_ / "secret.txt", "s");
  fs::create_directory_symlink(outside_, data_ / "link");
  // The message names the path as the page asked for it, below the data folder, and does not give
  // away where the link leads.
  const auto forbidden = [&](std::string_view path) { return "forbidden path: " + in_data(path); };

  expect_error(exists("link/secret.txt"), forbidden("link/secret.txt"));
  expect_error(read("link/secret.txt"), forbidden("link/secret.txt"));
  expect_error(write("link/secret.txt", "overwritten"), forbidden("link/secret.txt"));
  // Paths that do not exist yet are followed through the link too.
  expect_error(write("link/new.txt", "planted"), forbidden("link/new.txt"));
  // Neither sub nor folder exists, so the check has to resolve the part that does, the link, and
  // judge the rest by it.
  expect_error(mkdir("link/sub/folder", true), forbidden("link/sub/folder"));
  // The target is inside and allowed; the old path alone must be enough to refuse the move.
  expect_error(rename("link/secret.txt", "stolen.txt"), forbidden("link/secret.txt"));

  EXPECT_EQ(read_all(outside_ / "secret.txt"), "s");
  EXPECT_FALSE(fs::exists(outside_ / "new.txt"));
  EXPECT_FALSE(fs::exists(outside_ / "sub"));
}

TEST_F(FileService, ADanglingLinkCannotCreateAFileOutside) {
  fs::create_symlink(outside_ / "planted.txt", data_ / "dangling");
  // To the service the name looks like a file that isn't there yet. The link itself has to be
  // examined, since creating the file would create the link's target.
  expect_error(write("dangling", "planted"), "forbidden path: " + in_data("dangling"));
  EXPECT_FALSE(fs::exists(outside_ / "planted.txt"));
}

TEST_F(FileService, ALinkCycleIsRefusedRatherThanFollowedForever) {
  fs::create_symlink(data_ / "loop", data_ / "loop");
  // A path whose real place can't be found is treated as outside, so the page gets the same
  // refusal and no system error.
  expect_error(write("loop/x.json", "{}"), "forbidden path: " + in_data("loop/x.json"));
}

TEST_F(FileService, APathWithANulIsRefusedBeforeTheOsSeesHalfOfIt) {
  write_all(outside_ / "secret.txt", "s");
  // A system call reads up to the NUL, so it would see the plain path of secret.txt. The expected
  // text also shows the order of checks: this path is outside the scope, yet the NUL is reported.
  const std::string cut = (outside_ / "secret.txt").string() + std::string(1, '\0') + "tail";
  expect_error(invoke("plugin:fs|read_text_file", {{"path", cut}}),
               "invalid args `path` for command `read_text_file`: the path contains a NUL "
               "character");
  // Cut at the NUL, this would have written doc.json, a different file from the one that was
  // named.
  expect_error(write("doc.json" + std::string(1, '\0') + ".tmp", "{}"),
               "the path contains a NUL character");
  EXPECT_FALSE(fs::exists(data_ / "doc.json"));
}

// A folder in the data folder is swapped, as fast as a thread can, for a link to an outside folder
// and back, while the page writes and reads below it: the swap between the check and the use
// must never lead a command outside.
TEST_F(FileService, AFolderSwappedForALinkOutsideNeverLeadsACommandOutside) {
  write_all(outside_ / "secret.txt", "secret");
  const fs::path flip = data_ / "flip";
  fs::create_directories(flip);
  // The same name on both sides with different contents, so that the bytes read tell which folder
  // was reached.
  write_all(flip / "secret.txt", "inside");

  std::atomic<bool> done = false;
  std::thread flipper([&] {
    std::error_code ec;
    // The error-code forms are needed because the main thread keeps adding files while the folder
    // is being removed, so failures are normal here; an exception leaving the thread would end the
    // program.
    while (!done) {
      fs::remove_all(flip, ec);
      fs::create_directory_symlink(outside_, flip, ec);
      // Removes the link itself and not the folder it points to, so the outside folder is left
      // alone by this thread.
      fs::remove(flip, ec);
      fs::create_directory(flip, ec);
      write_all(flip / "secret.txt", "inside");
    }
  });
  // At least kTries, and on until both sides of the swap were met (a busy machine may schedule
  // the flipper rarely), up to kMaxTries.
  constexpr int kTries = 3000;
  // Ends the loop on a machine where one side of the swap never shows up; the last two checks then
  // fail instead of the test hanging.
  constexpr int kMaxTries = 100000;
  int outside_reads = 0;
  int refused = 0;
  int inside = 0;
  // Below 3000 rounds it always goes on. From then on it continues only while a refusal or an
  // inside read is still lacking, for example at round 3000 with refused at 0.
  for (int i = 0; i < kMaxTries && (i < kTries || refused == 0 || inside == 0); ++i) {
    // Each round uses a new name, so that every write that got outside would leave a file of its
    // own to be counted.
    const testing::Answer written = write("flip/planted-" + std::to_string(i) + ".txt", "x");
    const testing::Answer got = read("flip/secret.txt");
    // A read may also find no file, or an empty or partly written one, in the middle of a swap.
    // Such rounds prove nothing and count for neither side.
    if (got.status() == "ok" && got.body() == "secret") ++outside_reads;
    if (got.status() == "ok" && got.body() == "inside") ++inside;
    if (written.body().starts_with("forbidden path:")) ++refused;
  }
  // The thread has to be stopped and joined before the outside folder is counted, and a thread
  // object destroyed while still joinable would end the program.
  done = true;
  flipper.join();

  int outside_writes = 0;
  for (const auto& entry : fs::directory_iterator(outside_)) {
    // The folder started with secret.txt alone, so each other name was put there by a write that
    // escaped.
    if (entry.path().filename() != "secret.txt") ++outside_writes;
  }
  EXPECT_EQ(outside_writes, 0);
  EXPECT_EQ(outside_reads, 0);
  // Both sides of the swap were met, or the race proved nothing.
  EXPECT_GT(refused, 0);
  EXPECT_GT(inside, 0);
}

TEST_F(FileService, ALinkThatStaysInsideIsAllowed) {
  fs::create_directories(data_ / "projects/main");
  // Links as such are not forbidden: what counts is the real place, and this one is in the data
  // folder.
  fs::create_directory_symlink(data_ / "projects/main", data_ / "current");
  expect_ok(write("current/project.json", "{}"));
  EXPECT_EQ(read_all(data_ / "projects/main/project.json"), "{}");
}

TEST_F(FileService, AFolderReachedThroughALinkIsMatchedByWhereItIs) {
  // The application-data folder itself sits behind a link (a home folder on another disk).
  const fs::path real = temp_.root() / "real-data";
  fs::create_directories(real);
  const fs::path linked = temp_.root() / "linked-data";
  fs::create_directory_symlink(real, linked);
  // The bridge is given the path of the link. It has to resolve its own root as well, because the
  // real path of a file would otherwise not match the linked one and each request would be
  // refused.
  Bridge bridge(BridgeConfig{key_, std::string(testing::kAppOrigin), linked}, platform_);

  std::string body;
  HttpRequest request = post("plugin:fs|exists", R"({"path":"x","options":{"baseDir":14}})", key_);
  // Written through the real path and asked for through the linked one, so a true answer means
  // that both were taken as the same place.
  write_all(real / "x", "1");
  bridge.handle_http(request, app_caller(), [&](HttpResponse r) { body = r.body; });
  EXPECT_EQ(body, "true");
}

}  // namespace
}  // namespace larkpage
