#include "PlatformDependent/Win/FileTestSupport.h"
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// ------------------------------------------------------------------- Path rules

TEST(FilePaths, IsAbsolutePathTable)
{
  struct Case { const char* path; bool absolute; } cases[] = {
    {"", false}, {"/", true}, {"\\x", true}, {"C:", true}, {"C:/x", true},
    {"C", false}, {"data/x", false}, {"./x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAbsolutePath(EngineString(c.path)), c.absolute) << c.path;
}

TEST(FilePaths, MakeAbsolutePathUsesEngineCurrentDirectory)
{
  EngineString saved = GetEngineCurrentDirectory();
  SetEngineCurrentDirectory(EngineString());
  EXPECT_EQ(MakeAbsolutePath(EngineString("x.txt")), "x.txt");
  SetEngineCurrentDirectory(EngineString("D:\\Game_Data"));
  EXPECT_EQ(GetEngineCurrentDirectory(), "D:/Game_Data");
  EXPECT_EQ(MakeAbsolutePath(EngineString()), "D:/Game_Data");
  EXPECT_EQ(MakeAbsolutePath(EngineString("x.txt")), "D:/Game_Data/x.txt");
  EXPECT_EQ(MakeAbsolutePath(EngineString("/abs/y")), "/abs/y");
  EngineString labelled{STLAllocator<char>(kMemFile)};
  labelled = "/abs";
  EXPECT_EQ(MakeAbsolutePath(labelled).get_allocator().GetLabel(), kMemFile);
  SetEngineCurrentDirectory(saved);
}

TEST(FilePaths, WidePathCountsUnitsNotBytes)
{
  EXPECT_EQ(WidePath(EngineString(1039, 'a')).length, 1039u);
  EXPECT_TRUE(WidePath(EngineString(1040, 'a')).IsEmpty());
  // 1000 three-byte characters: 3000 bytes but 1000 units, which fit.
  EngineString wide;
  for (int i = 0; i < 1000; ++i)
    wide += "\xE2\x82\xAC";
  EXPECT_EQ(WidePath(wide).length, 1000u);
  WidePath slashes(EngineString("a/b\\c"));
  EXPECT_EQ(std::u16string(slashes.units), u"a\\b\\c");
}

TEST(FilePaths, BadPathTextGivesTheEmptyWidePath)
{
  const EngineString bad[] = { EngineString("bad\xC3\x28name"), EngineString("cut\xE2\x82"), EngineString("a\0b", 3), EngineString("lead\xFFname") };
  for (const EngineString& text : bad)
  {
    WidePath wide(text);
    EXPECT_TRUE(wide.IsEmpty());
    EXPECT_EQ(wide.units[0], 0) << "a converted prefix must not be left behind";
  }
}

// ------------------------------------------------------------- Existence tests

class FileLayer : public TempFolderTest {};

TEST_F(FileLayer, ExistenceTestsTellFilesFromDirectories)
{
  WriteText("f.txt", "x");
  fs::create_directory(Path("d"));
  EXPECT_TRUE(FileExists(EPath("f.txt")));
  EXPECT_FALSE(DirectoryExists(EPath("f.txt")));
  EXPECT_TRUE(DirectoryExists(EPath("d")));
  EXPECT_FALSE(FileExists(EPath("d")));
  EXPECT_FALSE(FileExists(EPath("missing")));
  EXPECT_FALSE(FileExists(EngineString()));
}

TEST_F(FileLayer, RelativePathsResolveAgainstTheEngineCurrentDirectory)
{
  WriteText("Data/level0", "x");
  SetEngineCurrentDirectory(EPath("Data"));
  EXPECT_TRUE(FileExists(EngineString("level0")));
  EXPECT_TRUE(DirectoryExists(EngineString()));
  EXPECT_TRUE(MakeDirectory(EngineString("Made")));
  EXPECT_TRUE(fs::is_directory(Path("Data/Made")));
}

TEST_F(FileLayer, OverLongAndInvalidPathsFailLikeMissingFiles)
{
  std::string longName = Path(std::string(1100, 'n'));
  File file;
  EXPECT_FALSE(FileExists(ES(longName)));
  EXPECT_FALSE(file.Open(ES(longName), FileOpenMode::Write));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(GetFileLength(ES(longName)), 0);
  PathSet out;
  EXPECT_FALSE(GetFolderContentsAtPath(ES(longName), out));
  EXPECT_FALSE(DeleteDirectoryRecursive(ES(longName)));

  EngineString invalid = EPath("bad\xFFname");
  EXPECT_FALSE(file.Open(invalid, FileOpenMode::Write));
  EXPECT_FALSE(WriteEntireFile("x", 1, invalid));
  EXPECT_FALSE(FileExists(invalid));
  EXPECT_TRUE(fs::is_empty(m_Root));
}

// ------------------------------------------------------------------- Directories

TEST_F(FileLayer, MakeDirectoryRules)
{
  WriteText("file", "x");
  fs::create_directory(Path("dir"));
  EXPECT_FALSE(MakeDirectory(EPath("file")));
  EXPECT_TRUE(MakeDirectory(EPath("dir")));

  testing::internal::CaptureStdout();
  EXPECT_FALSE(MakeDirectory(EPath("missing/child")));
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "CreateDirectory '" + Path("missing/child") + "' failed: The system cannot find the path specified.\n");
}

TEST_F(FileLayer, CreateDirectoryRecursiveMakesParents)
{
  EXPECT_TRUE(CreateDirectoryRecursive(EPath("a/b/c")));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_TRUE(CreateDirectoryRecursive(EPath("a/b/c")));
  WriteText("a/file", "x");
  EXPECT_FALSE(CreateDirectoryRecursive(EPath("a/file")));
  EXPECT_FALSE(CreateDirectoryRecursive(EPath("a/file/below")));
}

TEST_F(FileLayer, FolderListingSkipsHiddenAndScratchEntries)
{
  for (const char* name : {"a.txt", "B.TMP", "CVS", "notes~", "hidden.txt", "x.tmp"})
    WriteText(name, "x");
  fs::create_directory(Path(".svn"));
  fs::create_directory(Path("sub"));
  WriteText("sub/inner.txt", "x");
  WidePath hidden(EPath("hidden.txt"));
  ASSERT_TRUE(PlatformSetFileAttributes(hidden.units, kPlatformAttributeHidden));

  PathSet out;
  ASSERT_TRUE(GetFolderContentsAtPath(ES(m_Root), out));
  PathSet expected = { EPath("a.txt"), EPath("sub") };
  EXPECT_EQ(out, expected);

  // A trailing separator does not double it, and backslashes come back as '/'.
  PathSet again;
  ASSERT_TRUE(GetFolderContentsAtPath(ES(m_Root + "\\"), again));
  EXPECT_EQ(again, expected);

  PathSet none;
  EXPECT_FALSE(GetFolderContentsAtPath(EPath("missing"), none));
  EXPECT_TRUE(none.empty());
}

TEST_F(FileLayer, FolderListingReportsAnEnumerationError)
{
  WriteText("a", "x");
  WriteText("b", "x");
  FaultInjector fault;
  fault.operation = kPlatformOpFindNext;
  fault.error = kPlatformErrorAccessDenied;
  fault.Install();
  PathSet out;
  EXPECT_FALSE(GetFolderContentsAtPath(ES(m_Root), out));
}

TEST_F(FileLayer, SetFileFlagsMapsToAttributes)
{
  WriteText("f", "x");
  fs::create_directory(Path("d"));
  WidePath file(EPath("f")), dir(EPath("d"));

  EXPECT_TRUE(SetFileFlags(EPath("d"), 3, 3));
  EXPECT_EQ(PlatformGetFileAttributes(dir.units), (std::uint32_t)(kPlatformAttributeDirectory | kPlatformAttributeNotContentIndexed));

  EXPECT_TRUE(SetFileFlags(EPath("f"), 3, 3));
  EXPECT_EQ(PlatformGetFileAttributes(file.units), (std::uint32_t)(kPlatformAttributeTemporary | kPlatformAttributeNotContentIndexed));
  EXPECT_TRUE(SetFileFlags(EPath("f"), 1, 0));
  EXPECT_EQ(PlatformGetFileAttributes(file.units), (std::uint32_t)kPlatformAttributeNotContentIndexed);
  // A value bit outside the mask is set all the same.
  EXPECT_TRUE(SetFileFlags(EPath("f"), 0, 1));
  EXPECT_EQ(PlatformGetFileAttributes(file.units), (std::uint32_t)(kPlatformAttributeTemporary | kPlatformAttributeNotContentIndexed));

  EXPECT_FALSE(SetFileFlags(EPath("missing"), 3, 3));
}

// --------------------------------------------------------------------- Deleting

TEST_F(FileLayer, RecursiveDeleteRemovesReadOnlyAndHiddenFiles)
{
  WriteText("tree/ro.txt", "x");
  WriteText("tree/.hidden", "x");
  WriteText("tree/sub/deeper/x.tmp", "x");
  WriteText("tree/CVS", "x");
  WidePath readOnly(EPath("tree/ro.txt"));
  ASSERT_TRUE(PlatformSetFileAttributes(readOnly.units, kPlatformAttributeReadOnly));
  ASSERT_FALSE(PlatformDeleteFile(readOnly.units));   // read-only protects it on its own

  EXPECT_TRUE(DeleteDirectoryRecursive(EPath("tree")));
  EXPECT_FALSE(Exists("tree"));
}

TEST_F(FileLayer, RecursiveDeleteKeepsTheFolderWhenAFileIsHeldByAnotherProcess)
{
  WriteText("tree/held.bin", "x");
  WriteText("tree/other.txt", "x");
  WriteText("tree/sub/more.txt", "x");
  FileHolderProcess holder(Path("tree/held.bin"));
  ASSERT_TRUE(holder.IsHolding());

  EXPECT_TRUE(IsFileOrDirectoryInUse(EPath("tree")));
  EXPECT_TRUE(IsFileOrDirectoryInUse(EPath("tree/held.bin")));
  EXPECT_FALSE(IsFileOrDirectoryInUse(EPath("tree/other.txt")));

  EXPECT_FALSE(DeleteDirectoryRecursive(EPath("tree")));
  EXPECT_TRUE(Exists("tree/held.bin"));
  EXPECT_FALSE(Exists("tree/other.txt"));
  EXPECT_FALSE(Exists("tree/sub"));

  holder.Release();
  EXPECT_FALSE(IsFileOrDirectoryInUse(EPath("tree")));
  EXPECT_TRUE(DeleteFileOrDirectory(EPath("tree")));
  EXPECT_FALSE(Exists("tree"));
}

TEST_F(FileLayer, InjectedDeleteFailureKeepsTheRest)
{
  WriteText("tree/a", "x");
  WriteText("tree/b", "x");
  FaultInjector fault;
  fault.operation = kPlatformOpDelete;
  fault.pathPart = "tree/a";
  fault.Install();
  EXPECT_FALSE(DeleteFileOrDirectory(EPath("tree")));
  EXPECT_TRUE(Exists("tree/a"));
  EXPECT_FALSE(Exists("tree/b"));
}

TEST_F(FileLayer, DeleteActsOnTheResolvedPath)
{
  // The same relative name exists below the data folder and below the process's
  // current directory; only the one the test resolves may go.
  fs::create_directories(Path("data/victim"));
  fs::create_directories(Path("cwd/victim"));
  WriteText("cwd/victim/keep.txt", "keep");
  fs::path savedCwd = fs::current_path();
  fs::current_path(Path("cwd"));
  SetEngineCurrentDirectory(EPath("data"));

  EXPECT_TRUE(DeleteFileOrDirectory(EngineString("victim")));
  fs::current_path(savedCwd);
  EXPECT_FALSE(Exists("data/victim"));
  EXPECT_EQ(ReadText("cwd/victim/keep.txt"), "keep");
}

TEST_F(FileLayer, InUseTestNeverCreatesAFile)
{
  WriteText("data/f.txt", "x");
  fs::create_directories(Path("cwd"));
  fs::path savedCwd = fs::current_path();
  fs::current_path(Path("cwd"));
  SetEngineCurrentDirectory(EPath("data"));

  bool inUse = IsFileOrDirectoryInUse(EngineString("f.txt"));
  bool missing = IsFileOrDirectoryInUse(EngineString("nothing.txt"));
  fs::current_path(savedCwd);
  EXPECT_FALSE(inUse);
  EXPECT_FALSE(missing);
  EXPECT_TRUE(fs::is_empty(Path("cwd")));
  EXPECT_FALSE(Exists("data/nothing.txt"));
}

TEST_F(FileLayer, RecursiveDeleteDoesNotFollowDirectoryLinks)
{
  WriteText("outside/precious.txt", "keep");
  WriteText("tree/own.txt", "x");
  fs::create_directory_symlink(Path("outside"), Path("tree/link"));
  fs::create_directory_symlink(Path("tree"), Path("tree/loop"));
  fs::create_symlink(Path("outside/precious.txt"), Path("tree/filelink"));

  EXPECT_FALSE(IsFileOrDirectoryInUse(EPath("tree")));   // the loop ends
  PathSet listing;
  EXPECT_TRUE(GetFolderContentsAtPath(EPath("tree"), listing));
  EXPECT_EQ(listing.size(), 4u);

  EXPECT_TRUE(DeleteDirectoryRecursive(EPath("tree")));
  EXPECT_FALSE(Exists("tree"));
  EXPECT_EQ(ReadText("outside/precious.txt"), "keep");

  // A link given as the folder itself goes as a link.
  fs::create_directory_symlink(Path("outside"), Path("top"));
  EXPECT_TRUE(DeleteFileOrDirectory(EPath("top")));
  EXPECT_FALSE(Exists("top"));
  EXPECT_EQ(ReadText("outside/precious.txt"), "keep");
}

TEST_F(FileLayer, RenameMovesAndReplacesFiles)
{
  WriteText("a.txt", "new");
  WriteText("b.txt", "old");
  SetEngineCurrentDirectory(ES(m_Root));
  EXPECT_TRUE(RenameFileOrDirectory(EngineString("a.txt"), EngineString("b.txt")));
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_EQ(ReadText("b.txt"), "new");
  fs::create_directory(Path("d"));
  EXPECT_TRUE(RenameFileOrDirectory(EngineString("d"), EngineString("e")));
  EXPECT_TRUE(fs::is_directory(Path("e")));
  EXPECT_FALSE(RenameFileOrDirectory(EngineString("b.txt"), EngineString("e")));
  EXPECT_FALSE(RenameFileOrDirectory(EngineString("missing"), EngineString("z")));
}

// ------------------------------------------------------------ Whole-file access

TEST_F(FileLayer, DirectoriesDoNotOpenAsFiles)
{
  fs::create_directory(Path("d"));
  File file;
  for (FileOpenMode mode : {FileOpenMode::Read, FileOpenMode::Write, FileOpenMode::ReadWrite, FileOpenMode::Append})
    EXPECT_FALSE(file.Open(EPath("d"), mode));
  EXPECT_EQ(GetFileLength(EPath("d")), 0);
  EngineString out;
  EXPECT_FALSE(ReadEntireFile(out, EPath("d")));
  EXPECT_FALSE(WriteEntireFile("x", 1, EPath("d")));
  EXPECT_TRUE(fs::is_directory(Path("d")));
  EXPECT_EQ(std::distance(fs::directory_iterator(m_Root), fs::directory_iterator()), 1);
}

TEST_F(FileLayer, OpenFileHandleRejectsUnknownModesWithoutACall)
{
  FaultInjector watch;
  watch.operation = kPlatformOpOpen;
  watch.failuresLeft = 0;
  watch.Install();
  EXPECT_EQ(OpenFileHandle(EPath("x"), (FileOpenMode)4), kPlatformInvalidHandle);
  EXPECT_EQ(watch.calls.load(), 0);
  EXPECT_FALSE(Exists("x"));
}

TEST_F(FileLayer, ShareModesHoldBetweenHandles)
{
  WriteText("f", "0123456789");
  PlatformFileHandle r1 = OpenFileHandle(EPath("f"), FileOpenMode::Read);
  PlatformFileHandle r2 = OpenFileHandle(EPath("f"), FileOpenMode::Read);
  EXPECT_NE(r1, kPlatformInvalidHandle);
  EXPECT_NE(r2, kPlatformInvalidHandle);
  EXPECT_EQ(OpenFileHandle(EPath("f"), FileOpenMode::Write), kPlatformInvalidHandle);
  EXPECT_EQ(PlatformGetLastError(), (std::uint32_t)kPlatformErrorSharingViolation);
  EXPECT_EQ(ReadText("f"), "0123456789");   // the refused create did not truncate
  PlatformCloseHandle(r1);
  PlatformCloseHandle(r2);

  PlatformFileHandle w = OpenFileHandle(EPath("f"), FileOpenMode::ReadWrite);
  ASSERT_NE(w, kPlatformInvalidHandle);
  EXPECT_EQ(OpenFileHandle(EPath("f"), FileOpenMode::Read), kPlatformInvalidHandle);
  EXPECT_TRUE(IsFileOrDirectoryInUse(EPath("f")));
  PlatformCloseHandle(w);
  EXPECT_FALSE(IsFileOrDirectoryInUse(EPath("f")));
}

TEST_F(FileLayer, LengthsAndRanges)
{
  WriteText("hundred", std::string(100, 'x'));
  WriteText("empty", "");
  EXPECT_EQ(GetFileLength(EPath("hundred")), 100);
  EXPECT_EQ(GetFileLength(EPath("missing")), 0);

  char buffer[16];
  EXPECT_FALSE(ReadFileRange(EPath("hundred"), buffer, 95, 10));
  EXPECT_TRUE(ReadFileRange(EPath("hundred"), buffer, 90, 10));
  EXPECT_FALSE(ReadFileRange(EPath("hundred"), buffer, -1, 10));
  EXPECT_FALSE(ReadFileRange(EPath("missing"), buffer, 0, 1));

  EngineString out("unchanged");
  EXPECT_FALSE(ReadEntireFile(out, EPath("missing")));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(ReadEntireFile(out, EPath("empty")));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ReadEntireFile(out, EPath("hundred")));
  EXPECT_EQ(out, std::string(100, 'x').c_str());
}

TEST_F(FileLayer, LengthsAndPositionsAreSixtyFourBit)
{
  const std::int64_t size = (5ll << 30) + 7;   // sparse: takes no disk space
  {
    std::ofstream(Path("big"));
  }
  fs::resize_file(Path("big"), (std::uintmax_t)size);
  EXPECT_EQ(GetFileLength(EPath("big")), size);

  char tail[7] = {1, 1, 1, 1, 1, 1, 1};
  EXPECT_TRUE(ReadFileRange(EPath("big"), tail, size - 7, 7));
  EXPECT_EQ(tail[6], 0);

  File file;
  ASSERT_TRUE(file.Open(EPath("big"), FileOpenMode::ReadWrite));
  EXPECT_TRUE(file.WriteAt((4ll << 30) + 1, "Z", 1));
  char c = 0;
  EXPECT_EQ(file.ReadAt((4ll << 30) + 1, &c, 1), 1u);
  EXPECT_EQ(c, 'Z');
  EXPECT_EQ(file.GetPosition(), (4ll << 30) + 2);
  file.Close();
  // Nothing wrapped round to the low 32 bits.
  EXPECT_TRUE(ReadFileRange(EPath("big"), &c, 1, 1));
  EXPECT_EQ(c, 0);
}

TEST_F(FileLayer, WriteEntireFileReplacesTheFile)
{
  WriteText("save.dat", "old contents");
  EXPECT_TRUE(WriteEntireFile("new", 3, EPath("save.dat")));
  EXPECT_EQ(ReadText("save.dat"), "new");
  EXPECT_TRUE(WriteEntireFile("", 0, EPath("fresh.dat")));
  EXPECT_EQ(GetFileLength(EPath("fresh.dat")), 0);
  EXPECT_TRUE(Exists("fresh.dat"));
  EXPECT_EQ(std::distance(fs::directory_iterator(m_Root), fs::directory_iterator()), 2);
  EXPECT_FALSE(WriteEntireFile("x", 1, EPath("no/such/folder/f")));
}

TEST_F(FileLayer, FailedWriteKeepsTheOldFile)
{
  struct Case { PlatformOperation operation; const char* what; } cases[] = {
    {kPlatformOpWrite, "write"}, {kPlatformOpClose, "close"}, {kPlatformOpMove, "rename"}, {kPlatformOpOpen, "create"},
  };
  for (const Case& c : cases)
  {
    WriteText("save.dat", "old contents");
    FaultInjector fault;
    fault.operation = c.operation;
    fault.error = kPlatformErrorDiskFull;
    fault.Install();
    EXPECT_FALSE(WriteEntireFile("new", 3, EPath("save.dat"))) << c.what;
    SetPlatformFaultHook(nullptr, nullptr);
    EXPECT_EQ(ReadText("save.dat"), "old contents") << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Root), fs::directory_iterator()), 1) << c.what << ": left a scratch file";
  }
}

TEST_F(FileLayer, WriteEntireFileRefusesAFileHeldByAnotherProcess)
{
  WriteText("save.dat", "old contents");
  FileHolderProcess holder(Path("save.dat"));
  ASSERT_TRUE(holder.IsHolding());
  EXPECT_FALSE(WriteEntireFile("new", 3, EPath("save.dat")));
  holder.Release();
  EXPECT_EQ(ReadText("save.dat"), "old contents");
  EXPECT_TRUE(WriteEntireFile("new", 3, EPath("save.dat")));
  EXPECT_EQ(ReadText("save.dat"), "new");
}

// -------------------------------------------------------------------- File object

TEST_F(FileLayer, RetryOpenMakesFiveAttempts)
{
  FaultInjector watch;
  watch.operation = kPlatformOpOpen;
  watch.pathPart = "missing.bin";
  watch.failuresLeft = 0;
  watch.Install();
  File file;
  EXPECT_FALSE(file.Open(EPath("missing.bin"), FileOpenMode::Read, RetryOpen));
  EXPECT_EQ(watch.calls.load(), 5);
  EXPECT_EQ(file.GetPath(), EPath("missing.bin"));
  EXPECT_FALSE(file.IsOpen());
  watch.calls = 0;
  EXPECT_FALSE(file.Open(EPath("missing.bin"), FileOpenMode::Read, 1));
  EXPECT_EQ(watch.calls.load(), 1);
}

TEST_F(FileLayer, RetryOpenWaitsOutAFileInUse)
{
  WriteText("busy.bin", "x");
  FaultInjector busy;
  busy.operation = kPlatformOpOpen;
  busy.failuresLeft = 2;
  busy.Install();
  File file;
  EXPECT_TRUE(file.Open(EPath("busy.bin"), FileOpenMode::Write, RetryOpen));
  EXPECT_EQ(busy.calls.load(), 3);
  EXPECT_EQ(file.GetPosition(), 0);
  file.Close();
}

TEST_F(FileLayer, AppendStartsAtTheEnd)
{
  WriteText("log.txt", std::string(100, 'a'));
  File file;
  ASSERT_TRUE(file.Open(EPath("log.txt"), FileOpenMode::Append));
  EXPECT_EQ(file.GetPosition(), 100);
  EXPECT_TRUE(file.Write("bc", 2));
  EXPECT_EQ(file.GetPosition(), 102);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadText("log.txt"), std::string(100, 'a') + "bc");
  EXPECT_TRUE(file.GetPath().empty());
}

TEST_F(FileLayer, ReadPastTheEndThenSeekAgain)
{
  WriteText("data.bin", "0123456789");
  File file;
  ASSERT_TRUE(file.Open(EPath("data.bin"), FileOpenMode::Read));
  char buffer[8] = {};
  EXPECT_EQ(file.ReadAt(8, buffer, 4), 0u);
  EXPECT_EQ(file.GetPosition(), -1);
  EXPECT_EQ(file.ReadAt(0, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file.ReadAt(4, buffer, 2), 2u);   // sequential: no seek needed
  EXPECT_EQ(std::string(buffer, 2), "45");
  EXPECT_EQ(file.GetPosition(), 6);
  file.Close();
}

TEST_F(FileLayer, WriteAtOverwritesInPlace)
{
  WriteText("data.bin", "0123456789");
  File file;
  ASSERT_TRUE(file.Open(EPath("data.bin"), FileOpenMode::ReadWrite));
  EXPECT_TRUE(file.WriteAt(3, "xy", 2));
  EXPECT_TRUE(file.WriteAt(12, "z", 1));   // beyond the end grows the file
  file.Close();
  EXPECT_EQ(ReadText("data.bin"), std::string("012xy56789\0\0z", 13));
}

TEST_F(FileLayer, ClosedFileLogsAndFails)
{
  File file;
  char c;
  testing::internal::CaptureStdout();
  EXPECT_EQ(file.ReadAt(0, &c, 1), 0u);
  EXPECT_FALSE(file.WriteAt(0, &c, 1));
  EXPECT_FALSE(file.Write(&c, 1));
  EXPECT_TRUE(file.Close());
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Reading failed because the file was not opened"), std::string::npos);
  EXPECT_NE(printed.find("Writing failed because the file was not opened"), std::string::npos);
  EXPECT_EQ(file.GetPosition(), 0);
}

TEST_F(FileLayer, FailedCloseIsLogged)
{
  File file;
  ASSERT_TRUE(file.Open(EPath("c.bin"), FileOpenMode::Write));
  FaultInjector fault;
  fault.operation = kPlatformOpClose;
  fault.Install();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(file.Close());
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Closing file " + Path("c.bin")), std::string::npos);
  EXPECT_FALSE(file.IsOpen());
}

TEST(FileApplication, ApplicationPathIsThisExecutable)
{
  EngineString path = GetApplicationPath();
  EXPECT_EQ(fs::path(path.c_str()), fs::canonical("/proc/self/exe"));
  EXPECT_EQ(path.find('\\'), EngineString::npos);
  EXPECT_EQ(GetApplicationFolder(), fs::canonical("/proc/self/exe").parent_path().string().c_str());
}

TEST_F(FileLayer, ReadersNeverSeeAHalfWrittenFile)
{
  const std::string a(64 * 1024, 'a'), b(64 * 1024, 'b');
  ASSERT_TRUE(WriteEntireFile(a.data(), a.size(), EPath("shared.dat")));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    EngineString contents;
    while (!done.load())
    {
      if (!ReadEntireFile(contents, EPath("shared.dat")))
        continue;
      if (contents.size() != a.size() || contents.find_first_not_of(contents[0]) != EngineString::npos)
        ++torn;
    }
  });
  for (int i = 0; i < 200; ++i)
  {
    const std::string& next = (i & 1) ? a : b;
    EXPECT_TRUE(WriteEntireFile(next.data(), next.size(), EPath("shared.dat")));
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_Root), fs::directory_iterator()), 1);
}

TEST_F(FileLayer, ReadOnlyFilesRefuseWriting)
{
  WriteText("ro.txt", "old");
  WidePath wide(EPath("ro.txt"));
  ASSERT_TRUE(PlatformSetFileAttributes(wide.units, kPlatformAttributeReadOnly));
  File file;
  EXPECT_FALSE(file.Open(EPath("ro.txt"), FileOpenMode::Write));
  EXPECT_FALSE(WriteEntireFile("new", 3, EPath("ro.txt")));
  EXPECT_EQ(ReadText("ro.txt"), "old");
  EngineString contents;
  EXPECT_TRUE(ReadEntireFile(contents, EPath("ro.txt")));
  EXPECT_EQ(contents, "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_Root), fs::directory_iterator()), 1);
}

TEST_F(FileLayer, ListingNeverCutsAnEntryName)
{
  // Few UTF-16 units, but more than 1039 UTF-8 bytes once the entry is added.
  std::string component;
  for (int i = 0; i < 80; ++i)
    component += "\xE2\x82\xAC";
  std::string deep = component + "/" + component + "/" + component + "/" + component;
  std::string name;
  for (int i = 0; i < 30; ++i)
    name += "\xE2\x82\xAC";
  WriteText(deep + "/" + name, "x");
  WriteText(deep + "/short", "x");
  ASSERT_GT(Path(deep + "/" + name).size(), 1039u);

  PathSet out;
  EXPECT_FALSE(GetFolderContentsAtPath(EPath(deep), out));
  for (const EngineString& entry : out)
    EXPECT_TRUE(FileExists(entry)) << entry;
  EXPECT_EQ(out.count(EPath(deep + "/short")), Path(deep + "/short").size() <= 1039u ? 1u : 0u);
}
