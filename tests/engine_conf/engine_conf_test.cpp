/*
 * Tests for reading and preparing the engine's settings file. confValue reads one option by
 * aria2's line rules, parseEngineConf turns the text into a port, an RPC URL and session file
 * names, withSecretAdded appends a secret while keeping every existing byte, and newSecret draws
 * random secrets. The ConfFile fixture then runs prepareEngineConf on a real aria2.conf in a
 * scratch folder. Its cases cover a secret created and kept on the next start, an existing secret
 * left alone, a missing or read-only file giving none, and a replace that fails leaving the old
 * file whole. The fixture writes through replaceFileAtomically and checks that no temporary file
 * is left behind.
 */
#include "app/engine_conf.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "base/file_replace.h"
#include "tests/support/scratch_folder.h"

namespace {

// --- reading values the way aria2 does -----------------------------------------

struct ValueCase {
  // Labels the case in failure output.
  const char* what;
  std::string text;
  // The value read for rpc-secret; empty when no active line sets it.
  const char* expected;
};

class ConfValue : public testing::TestWithParam<ValueCase> {};

TEST_P(ConfValue, ReadsTheActiveLine) {
  EXPECT_EQ(confValue(GetParam().text, "rpc-secret"), GetParam().expected) << GetParam().what;
}

// Taken together: name and value are trimmed, the last line wins even when its value is empty, the
// name must match exactly, only a "#" in the first column makes a comment, and a value keeps any
// later "=" and "#".
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfValue,
    testing::Values(ValueCase{"plain", "enable-rpc=true\nrpc-secret=abc\n", "abc"},
                    ValueCase{"commented out", "# rpc-secret=abc\n", ""},
                    ValueCase{"no line at all", "enable-rpc=true\n", ""},
                    ValueCase{"blanks around name and value", "  rpc-secret \t=  abc  \n", "abc"},
                    ValueCase{"CRLF endings", "a=b\r\nrpc-secret=abc\r\nc=d\r\n", "abc"},
                    ValueCase{"the last line wins", "rpc-secret=one\nrpc-secret=two\n", "two"},
                    ValueCase{"a later empty value clears it", "rpc-secret=one\nrpc-secret=\n", ""},
                    ValueCase{"no newline at the end", "x=1\nrpc-secret=abc", "abc"},
                    ValueCase{"value holding = and #", "rpc-secret=a=b#c\n", "a=b#c"},
                    ValueCase{"a similar name", "rpc-secret-x=abc\nmy-rpc-secret=d\n", ""},
                    // aria2 does not skip a byte-order mark: the first line's
                    // name then carries it and names no option.
                    ValueCase{"behind a byte-order mark", "\xEF\xBB\xBFrpc-secret=abc\n", ""},
                    ValueCase{"indented comment is not a comment", " #x=1\nrpc-secret=abc\n", "abc"}));

TEST(ParseEngineConf, PortSchemeAndSessionFiles) {
  EngineConf conf = parseEngineConf("rpc-listen-port=16800\ninput-file=a.session\nsave-session=b.session\n");
  EXPECT_EQ(conf.rpcPort, 16800);
  EXPECT_EQ(conf.rpcUrl(), "http://127.0.0.1:16800/jsonrpc");
  EXPECT_EQ(conf.inputFile, "a.session");
  EXPECT_EQ(conf.sessionFile, "b.session");
  // Text without an rpc-secret line reports no secret source.
  EXPECT_EQ(conf.source, SecretSource::none);

  // Ports aria2 would refuse fall back to its default.
  for (const char* bad : {"rpc-listen-port=80\n", "rpc-listen-port=70000\n", "rpc-listen-port=68x0\n", ""}) {
    EXPECT_EQ(parseEngineConf(bad).rpcPort, 6800) << bad;
  }
  // rpc-secure=true switches the URL to https and keeps the default port.
  EXPECT_EQ(parseEngineConf("rpc-secure=true\n").rpcUrl(), "https://127.0.0.1:6800/jsonrpc");
}

// --- adding a secret ---------------------------------------------------------------

TEST(WithSecretAdded, KeepsEveryByteAndTheLineEndings) {
  struct Case {
    const char* what;
    std::string before;
    // The line ending the added text must use: the file's own CRLF, or LF when the file has none
    // or is empty.
    const char* newline;
  };
  const Case cases[] = {
      {"LF", "# 说明\nenable-rpc=true\n", "\n"},
      {"CRLF", "# 说明\r\nenable-rpc=true\r\n", "\r\n"},
      {"BOM and CRLF", "\xEF\xBB\xBF# 说明\r\nenable-rpc=true\r\n", "\r\n"},
      {"no final newline", "enable-rpc=true", "\n"},
      {"empty file", "", "\n"},
  };
  for (const Case& c : cases) {
    std::string after = withSecretAdded(c.before, "S3cret");
    // The old text is a prefix, untouched; only whole lines follow it.
    ASSERT_EQ(after.compare(0, c.before.size(), c.before), 0) << c.what;
    std::string added = after.substr(c.before.size());
    // When the old text does not end in a newline, the added text must first close that last line
    // with the file's own ending.
    if (!c.before.empty() && c.before.back() != '\n') {
      ASSERT_EQ(added.compare(0, strlen(c.newline), c.newline), 0) << c.what;
    }
    EXPECT_EQ(confValue(after, "rpc-secret"), "S3cret") << c.what;
    // The file must end with the secret line, preceded by the ending of the line before it and
    // followed by its own ending.
    std::string tail = std::string(c.newline) + "rpc-secret=S3cret" + c.newline;
    ASSERT_GE(after.size(), tail.size());
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail) << c.what;
    // Two whole lines follow: a comment aria2 skips, then the secret; no bare
    // LF slips into a CRLF file.
    std::string lines = added.substr(added.size() >= strlen(c.newline) && added.rfind(c.newline, 0) == 0 ? strlen(c.newline) : 0);
    EXPECT_EQ(lines[0], '#') << c.what;
    size_t firstEnd = lines.find(c.newline);
    ASSERT_NE(firstEnd, std::string::npos) << c.what;
    EXPECT_EQ(lines.substr(firstEnd + strlen(c.newline)), std::string("rpc-secret=S3cret") + c.newline) << c.what;
    // No LF may occur inside the comment line before its ending; in a CRLF file a bare LF there
    // would split the line.
    EXPECT_EQ(lines.substr(0, firstEnd).find('\n'), std::string::npos) << c.what;
  }
}

TEST(WithSecretAdded, CommentFollowsTheFilesEncoding) {
  // gbk gives the GBK bytes of a text; the expectations below require the added comment to appear
  // as UTF-8 in the UTF-8 file, as GBK in the GBK file, and never as UTF-8 there.
  const std::string comment = gbk("说明");  // a GBK file: its bytes are not UTF-8
  std::string utf8File = withSecretAdded("# 说明\n", "x");
  std::string gbkFile = withSecretAdded("# " + comment + "\n", "x");
  EXPECT_NE(utf8File.find("访问密钥"), std::string::npos);
  EXPECT_NE(gbkFile.find(gbk("访问密钥")), std::string::npos);
  EXPECT_EQ(gbkFile.find("访问密钥"), std::string::npos);
}

TEST(NewSecret, LongLettersAndDigitsAndNeverTheSame) {
  std::set<AnsiText> seen;
  std::set<char> characters;
  for (int i = 0; i < 50; ++i) {
    AnsiText secret = newSecret();
    // At least 32 characters, each from A-Z, a-z or 0-9.
    ASSERT_GE(secret.size(), 32u);
    for (char c : secret) {
      ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << secret;
      characters.insert(c);
    }
    seen.insert(secret);
  }
  // 50 draws must give 50 different secrets.
  EXPECT_EQ(seen.size(), 50u);
  // 2,000 draws from 62 characters miss one only by a broken mapping.
  EXPECT_EQ(characters.size(), 62u);
}

// --- the file on disk --------------------------------------------------------------

class ConfFile : public testing::Test {
 protected:
  support::ScratchFolder folder{L"engine_conf"};

  // The run directory as ANSI text, the form prepareEngineConf and the file helpers take.
  AnsiText runDirectory() const { return toAnsi(folder.path().c_str()); }
  AnsiText confPath() const { return runDirectory() + "\\aria2.conf"; }
  void write(const std::string& bytes) {
    DWORD attributes = GetFileAttributesW(folder.file(L"aria2.conf").c_str());
    // A read-only flag left by an earlier step is cleared first, so the replace can go through.
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(folder.file(L"aria2.conf").c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(replaceFileAtomically(confPath(), bytes));
  }
  std::string read() const {
    std::string bytes;
    // EXPECT rather than ASSERT, since googletest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(readWholeFile(confPath(), bytes));
    return bytes;
  }
  // Only aria2.conf lies in the folder: no temporary file was left behind.
  void expectOnlyTheConf() const {
    EXPECT_EQ(support::namesIn(folder.path()), std::vector<std::wstring>{L"aria2.conf"});
  }
};

TEST_F(ConfFile, WithoutSecretGetsOneThatTheSecondStartKeeps) {
  // A UTF-8 byte-order mark, CRLF endings and only a commented-out secret: no secret is active, so
  // one has to be created.
  const std::string original = "\xEF\xBB\xBF# 设置\r\nenable-rpc=true\r\n# rpc-secret=示例\r\n";
  write(original);

  EngineConf first = prepareEngineConf(runDirectory());
  EXPECT_EQ(first.source, SecretSource::created);
  ASSERT_GE(first.secret.size(), 32u);
  std::string afterFirst = read();
  EXPECT_EQ(afterFirst.compare(0, original.size(), original), 0);  // BOM, CRLF and comments kept
  EXPECT_EQ(confValue(afterFirst, "rpc-secret"), first.secret);
  // The secret line is enclosed by CRLF on both sides, matching the rest of the file.
  EXPECT_EQ(afterFirst.find("\r\nrpc-secret=" + first.secret + "\r\n") != std::string::npos, true);
  expectOnlyTheConf();

  // The second start finds the secret written by the first: source existing, the same value, and
  // the file unchanged.
  EngineConf second = prepareEngineConf(runDirectory());
  EXPECT_EQ(second.source, SecretSource::existing);
  EXPECT_EQ(second.secret, first.secret);
  EXPECT_EQ(read(), afterFirst);
}

TEST_F(ConfFile, WithSecretIsLeftByteForByte) {
  // Blanks around the name and the value are trimmed when reading ("mine"), yet the file keeps
  // them; its last line has no ending.
  const std::string original = "\xEF\xBB\xBF# 设置\r\nrpc-listen-port=6801\r\nrpc-secret = mine \r\n# end";
  write(original);
  EngineConf conf = prepareEngineConf(runDirectory());
  EXPECT_EQ(conf.source, SecretSource::existing);
  EXPECT_EQ(conf.secret, "mine");
  EXPECT_EQ(conf.rpcPort, 6801);
  EXPECT_EQ(read(), original);
}

TEST_F(ConfFile, MissingGivesNoSecretAndWritesNothing) {
  // No file: nothing read, defaults for every value, and no file created.
  EngineConf conf = prepareEngineConf(runDirectory());
  EXPECT_FALSE(conf.read);
  EXPECT_EQ(conf.source, SecretSource::none);
  EXPECT_EQ(conf.secret, "");
  EXPECT_EQ(conf.rpcPort, 6800);
  EXPECT_TRUE(support::namesIn(folder.path()).empty());
}

TEST_F(ConfFile, ReadOnlyGivesNoSecretAndStaysAsItWas) {
  const std::string original = "enable-rpc=true\nrpc-listen-port=6802\n";
  write(original);
  // A read-only file can still be read (read is true, port 6802) but not replaced, so no secret is
  // reported.
  ASSERT_TRUE(SetFileAttributesW(folder.file(L"aria2.conf").c_str(), FILE_ATTRIBUTE_READONLY));
  EngineConf conf = prepareEngineConf(runDirectory());
  EXPECT_TRUE(conf.read);
  EXPECT_EQ(conf.source, SecretSource::none);
  EXPECT_EQ(conf.secret, "");
  EXPECT_EQ(conf.rpcPort, 6802);  // the page still learns where the engine listens
  SetFileAttributesW(folder.file(L"aria2.conf").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read(), original);
  expectOnlyTheConf();
}

TEST_F(ConfFile, FailedReplaceLeavesTheOldFileWhole) {
  // Another program holds the file open without letting it be replaced, the
  // way an editor or a virus scanner can: the move at the end fails.
  const std::string original = "enable-rpc=true\n";
  write(original);
  // FILE_SHARE_READ alone lets others only read the file while this handle is open, so moving a
  // new file over it fails.
  HANDLE held = CreateFileW(folder.file(L"aria2.conf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EngineConf conf = prepareEngineConf(runDirectory());
  // Closed only after prepareEngineConf returns, so the whole attempt runs while the file is held.
  CloseHandle(held);
  // A failed write reports no secret, never one that the file does not hold.
  EXPECT_EQ(conf.source, SecretSource::none);
  EXPECT_EQ(conf.secret, "");
  EXPECT_EQ(read(), original);
  expectOnlyTheConf();
}

TEST(ReplaceFileAtomically, FolderThatIsNotThereFailsCleanly) {
  support::ScratchFolder folder(L"engine_conf");
  // With its parent folder absent the replace fails and leaves nothing behind in the scratch
  // folder.
  EXPECT_FALSE(replaceFileAtomically(toAnsi(folder.file(L"missing\\aria2.conf").c_str()), "x=1\n"));
  EXPECT_TRUE(support::namesIn(folder.path()).empty());
}

}  // namespace
