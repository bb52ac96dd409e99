// tolvex-pdf and PDFs that need a password: passwords from a file, from
// standard input and typed at a terminal (under script(1)); the output
// protected with a password. No password ever shows in what the program
// writes or leaves behind, debug lines switched on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "tolvex_pdf.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#endif

namespace {

std::u16string Locked(std::u16string_view name) {
  return TestDataPath(u"pdf/encrypted/" + std::u16string(name) + u".pdf");
}

// Every byte the run wrote or left in the temporary folder.
std::string Everything(const RunResult& r, const std::u16string& tempRoot) {
  std::string all = r.out + r.err;
  for (const platform::FolderEntry& e : platform::ListFolder(tempRoot, u"")) {
    all += Utf16ToUtf8(e.name);
    if (!e.isFolder) all += ReadFileBytes(PathJoin(tempRoot, e.name));
  }
  return all;
}

class CliPasswordTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir tmpRoot;

  RunOptions Options() const {
    RunOptions options;
    std::string temp = Utf16ToUtf8(tmpRoot.path());
    options.env = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}, {"TOLVEX_PDFDBG", "1"}};
    return options;
  }
  RunResult Run(const std::vector<std::u16string>& args) { return RunProgram(TolvexPdfPath(), args, Options()); }
};

// The file's passwords are tried in order on every locked file: two open
// by their owner password, one by a Chinese user password; a file none fits
// and a certificate file are skipped and say why.
TEST_F(CliPasswordTest, PasswordFileOpensTheFilesItFits) {
  const std::u16string passwords = dir / u"pw.txt";
  ASSERT_TRUE(platform::WriteNewFile(passwords, "\xEF\xBB\xBFwrong\nowner-pw\r\n\n用户密码\n"));
  const std::u16string out = dir / u"out.pdf";
  RunResult r = Run({u"-o", out, u"--password-file", passwords, Locked(u"locked_aes_256"), Locked(u"locked_rc4_128"),
                     Locked(u"locked_aes_128_cjk"), Locked(u"user_password"), Locked(u"public_key")});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  const std::u16string text = Utf8ToUtf16(r.out);
  EXPECT_NE(text.find(u"共 6 页 / 3 个书签（并入 3 个文件）"), std::u16string::npos) << r.out;
  EXPECT_NE(text.find(u"user_password.pdf  (需要打开密码)"), std::u16string::npos) << r.out;
  EXPECT_NE(text.find(u"public_key.pdf  (使用证书加密，无法打开)"), std::u16string::npos) << r.out;

  RunResult none = Run({u"-o", dir / u"none.pdf", Locked(u"locked_aes_256")});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(Utf8ToUtf16(none.out).find(u"locked_aes_256.pdf  (需要打开密码)"), std::u16string::npos) << none.out;
  for (const RunResult* run : {&r, &none}) {
    const std::string all = Everything(*run, tmpRoot.path());
    for (const char* secret : {"user-pw", "owner-pw", "用户密码", "wrong"}) {
      EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    }
  }
  EXPECT_TRUE(platform::ListFolder(tmpRoot.path(), u"").empty());
}

TEST_F(CliPasswordTest, PasswordsAreNeverTakenFromArguments) {
  for (const char16_t* option : {u"--password", u"--password=user-pw"}) {
    RunResult r = Run({option, u"user-pw", Locked(u"locked_aes_256")});
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_NE(Utf8ToUtf16(r.err).find(u"密码不能写在参数里"), std::u16string::npos) << r.err;
    EXPECT_EQ(r.err.find("user-pw"), std::string::npos) << r.err;
  }
  RunResult both = Run({u"--password-stdin", u"--password-file", dir / u"x", Locked(u"locked_aes_256")});
  EXPECT_EQ(both.exitCode, 64);
  RunResult help = Run({u"--help"});
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_NE(Utf8ToUtf16(help.out).find(u"密码不能写在参数里（参数会显示在进程列表中）"), std::u16string::npos)
      << help.out.size() << " bytes: " << help.out << "\nstandard error: " << help.err;
  RunResult missing = Run({u"--password-file", dir / u"missing.txt", Locked(u"locked_aes_256")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(Utf8ToUtf16(missing.err).find(u"无法读取密码文件"), std::u16string::npos) << missing.err;
}

#ifndef _WIN32
std::string Quoted(const std::u16string& text) { return "'" + Utf16ToUtf8(text) + "'"; }

TEST_F(CliPasswordTest, PasswordStdinReadsTheSameLines) {
  const std::u16string out = dir / u"out.pdf";
  const std::string command = "printf 'nope\\nuser-pw\\n' | " + Quoted(TolvexPdfPath()) + " --password-stdin -o " +
                              Quoted(out) + " " + Quoted(Locked(u"locked_aes_256")) + " " +
                              Quoted(Locked(u"locked_rc4_40"));
  RunResult r = RunProgram(u"/bin/sh", {u"-c", Utf8ToUtf16(command)}, Options());
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(Utf8ToUtf16(r.out).find(u"共 4 页 / 2 个书签"), std::u16string::npos) << r.out;
  EXPECT_EQ(Everything(r, tmpRoot.path()).find("user-pw"), std::string::npos);
}

// Typed at a terminal: the prompt names the file, nothing typed is echoed,
// a wrong answer says so and asks again, three times at most; what opened
// one file is tried first on the next. The answers are written only once
// each prompt has shown.
TEST_F(CliPasswordTest, ATerminalIsAskedWithoutEcho) {
  const std::u16string fifo = dir / u"keys";
  ASSERT_EQ(::mkfifo(Utf16ToUtf8(fifo).c_str(), 0600), 0);
  const int keys = ::open(Utf16ToUtf8(fifo).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(keys, 0);
  const std::u16string out = dir / u"out.pdf";
  // Asked for the first file: wrong, right. The second opens with the
  // same password. The third: three wrong answers, then it is skipped.
  const std::vector<std::string> answers = {"bad-1\n", "user-pw\n", "bad-2\n", "bad-3\n", "bad-4\n"};
  const std::string inner = Quoted(TolvexPdfPath()) + " -o " + Quoted(out) + " " +
                            Quoted(Locked(u"locked_aes_256")) + " " + Quoted(Locked(u"locked_rc4_128")) + " " +
                            Quoted(Locked(u"locked_aes_256_cjk"));
  const std::string command = "script -qec \"" + inner + "\" /dev/null <" + Quoted(fifo) + " >&2";
  RunOptions options = Options();
  std::mutex mutex;
  std::size_t sent = 0;
  options.onError = [&](const std::string& soFar) {
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t prompts = 0;
    for (std::size_t at = soFar.find("的打开密码："); at != std::string::npos; at = soFar.find("的打开密码：", at + 1))
      ++prompts;
    while (sent < prompts && sent < answers.size()) {
      ASSERT_EQ(::write(keys, answers[sent].data(), answers[sent].size()),
                static_cast<ssize_t>(answers[sent].size()));
      ++sent;
    }
  };
  RunResult r = RunProgram(u"/bin/sh", {u"-c", Utf8ToUtf16(command)}, options);
  ::close(keys);
  const std::u16string transcript = Utf8ToUtf16(r.err);
  EXPECT_EQ(r.exitCode, 1) << r.err;  // the program's, through script -e: one file skipped
  EXPECT_EQ(sent, answers.size()) << r.err;
  EXPECT_NE(transcript.find(u"请输入 locked_aes_256.pdf 的打开密码：\r\n密码不正确\r\n请输入 locked_aes_256.pdf 的打开密码："),
            std::u16string::npos)
      << r.err;
  EXPECT_EQ(transcript.find(u"locked_rc4_128.pdf 的打开密码"), std::u16string::npos) << r.err;
  EXPECT_NE(transcript.find(u"locked_aes_256_cjk.pdf  (密码不正确)"), std::u16string::npos) << r.err;
  EXPECT_NE(transcript.find(u"共 4 页 / 2 个书签"), std::u16string::npos) << r.err;
  for (const char* typed : {"bad-", "user-pw"}) EXPECT_EQ(r.err.find(typed), std::string::npos) << typed;
  EXPECT_EQ(Everything(r, tmpRoot.path()).find("user-pw"), std::string::npos);
}

// The merged file (and each converted PDF without merging) protected with
// the password of --encrypt-password-file: qpdf checks it with the password
// and refuses it without; mutool and pdftoppm open it only with it, and it
// renders like the merge written without protection.
TEST_F(CliPasswordTest, ProtectedOutputOpensOnlyWithItsPassword) {
  const std::u16string secret = dir / u"secret.txt";
  ASSERT_TRUE(platform::WriteNewFile(secret, "加密 output\n"));
  const std::u16string plain = dir / u"plain.pdf";
  const std::u16string locked = dir / u"locked.pdf";
  const std::u16string image = Utf8ToUtf16(TOLVEX_SAMPLES_DIR "/02-logo.png");
  const std::vector<std::u16string> inputs = {image, TestDataPath(u"pdf/encrypted/source.pdf"),
                                              TestDataPath(u"pdf/toc_form.pdf")};
  std::vector<std::u16string> args = {u"-o", plain};
  args.insert(args.end(), inputs.begin(), inputs.end());
  ASSERT_EQ(Run(args).exitCode, 0);
  args = {u"-o", locked, u"--encrypt-password-file", secret};
  args.insert(args.end(), inputs.begin(), inputs.end());
  RunResult r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(Everything(r, tmpRoot.path()).find("output"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(locked).find("output"), std::string::npos);

  auto run = [](const std::string& command) {
    return RunProgram(u"/bin/sh", {u"-c", Utf8ToUtf16(command)}, {});
  };
  const std::string pw = "'加密 output'";
  EXPECT_EQ(run("qpdf --check --password=" + pw + " " + Quoted(locked)).exitCode, 0);
  EXPECT_NE(run("qpdf --check " + Quoted(locked)).exitCode, 0);
  RunResult shown = run("qpdf --show-encryption --password=" + pw + " " + Quoted(locked));
  EXPECT_NE(shown.out.find("R = 6"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("stream encryption method: AESv3"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("modify anything: allowed"), std::string::npos) << shown.out;
  EXPECT_NE(run("mutool draw -q -o /dev/null " + Quoted(locked)).exitCode, 0);
  EXPECT_EQ(run("mutool draw -q -p " + pw + " -o /dev/null " + Quoted(locked)).exitCode, 0);
  EXPECT_NE(run("pdftoppm -r 30 " + Quoted(locked) + " >/dev/null").exitCode, 0);
  for (int page = 1; page <= 4; ++page) {
    const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " -r 40 ";
    RunResult want = run("pdftoppm" + range + Quoted(plain));
    RunResult got = run("pdftoppm -upw " + pw + range + Quoted(locked));
    ASSERT_EQ(got.exitCode, 0) << got.err;
    EXPECT_FALSE(want.out.empty());
    EXPECT_EQ(got.out, want.out) << "page " << page;
  }

  // Without merging: the converted PDF beside its input is protected too.
  const std::u16string copy = dir / u"logo.png";
  ASSERT_TRUE(platform::WriteNewFile(copy, ReadFileBytes(image)));
  ASSERT_EQ(Run({u"--encrypt-password-file", secret, copy}).exitCode, 0);
  EXPECT_EQ(run("qpdf --check --password=" + pw + " " + Quoted(dir / u"logo.pdf")).exitCode, 0);
  EXPECT_NE(run("qpdf --check " + Quoted(dir / u"logo.pdf")).exitCode, 0);
  EXPECT_TRUE(platform::ListFolder(tmpRoot.path(), u"").empty());
}
#endif

}  // namespace
