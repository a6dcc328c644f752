// DOS text-mode streams: what the reads deliver from the bytes of a file,
// wherever the buffer boundaries fall, and how the output writes line ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fake_host.h"
#include "untag/convert.h"
#include "untag/text_stream.h"

namespace {

// One byte through the stream's own write, as the line writer's bulk
// paths hand them on.
void
write_output_byte(TextOutput& out, unsigned char ch)
{
    write_output(out, &ch, 1);
}

using Bytes = std::string;

// The host of the tests that read and write in memory.
FakeHost&
memory_host()
{
    static FakeHost host;
    return host;
}

// Every character that read_char delivers until a read fails.
Bytes
read_all(TextInput& in)
{
    Bytes delivered;
    unsigned char ch = 0;
    while (read_char(in, ch))
        delivered.push_back(static_cast<char>(ch));
    return delivered;
}

// The text-mode rules, one byte at a time, for comparison with the bulk reader.
Bytes
reference_delivery(const Bytes& raw)
{
    Bytes delivered;
    for (size_t i = 0; i < raw.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(raw[i]);
        if (ch == kCtrlZ)
            break;
        if (ch == kCr && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        delivered.push_back(raw[i]);
    }
    return delivered;
}

std::string
printable(const Bytes& bytes)
{
    std::string text;
    char hex[8];
    for (unsigned char ch : bytes) {
        std::snprintf(hex, sizeof hex, "\\x%02X", ch);
        text += hex;
    }
    return text;
}

struct InputCase {
    const char* what;
    Bytes raw;
    Bytes delivered;
};

// clang-format off
const InputCase kInputCases[] = {
    {"empty input", Bytes(), Bytes()},
    {"plain text", Bytes("abc"), Bytes("abc")},
    {"CR LF gives LF", Bytes("a\r\nb"), Bytes("a\nb")},
    {"lone CR kept", Bytes("a\rb"), Bytes("a\rb")},
    {"CR CR LF gives CR LF", Bytes("a\r\r\nb"), Bytes("a\r\nb")},
    {"CR as last byte kept", Bytes("ab\r"), Bytes("ab\r")},
    {"only a CR", Bytes("\r"), Bytes("\r")},
    {"LF alone kept", Bytes("a\nb\n"), Bytes("a\nb\n")},
    {"LF CR is not a pair", Bytes("a\n\rb"), Bytes("a\n\rb")},
    {"runs of CR LF", Bytes("\r\n\r\n\r\r\r\n"), Bytes("\n\n\r\r\n")},
    {"Ctrl-Z ends the input", Bytes("ab\x1a" "cd"), Bytes("ab")},
    {"only the first Ctrl-Z counts", Bytes("ab\x1a" "c\x1a" "d"), Bytes("ab")},
    {"first byte Ctrl-Z", Bytes("\x1a" "abc"), Bytes()},
    {"CR before Ctrl-Z kept", Bytes("a\r\x1a\n"), Bytes("a\r")},
    {"CR LF before Ctrl-Z", Bytes("a\r\n\x1a"), Bytes("a\n")},
    {"NUL delivered", Bytes("a\0b\0", 4), Bytes("a\0b\0", 4)},
    {"0xFF delivered, reading goes on", Bytes("a\xff" "b\xff"), Bytes("a\xff" "b\xff")},
    {"high bytes unchanged", Bytes("\x80\x8d\x0d\x0a\xfe"), Bytes("\x80\x8d\x0a\xfe")},
};
// clang-format on

// Chunk 0 hands the whole input over in one block; the others place block
// boundaries inside every CR LF and in front of every Ctrl-Z.
const size_t kChunkSizes[] = {0, 1, 2, 3, 4, 5};

TEST(TextInput, DeliveredCharactersForEveryBlockSize)
{
    for (const InputCase& c : kInputCases) {
        for (size_t chunk : kChunkSizes) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            auto in = std::make_unique<TextInput>();
            open_fake_input(memory_host(), *in, c.raw, chunk);
            EXPECT_FALSE(in->eof || in->fail || in->bad);
            Bytes delivered = read_all(*in);
            EXPECT_EQ(printable(delivered), printable(c.delivered));
            EXPECT_EQ(printable(c.delivered), printable(reference_delivery(c.raw)));
            EXPECT_TRUE(in->eof);
            EXPECT_TRUE(in->fail);
            EXPECT_FALSE(in->bad);
        }
    }
}

TEST(TextInput, FailedReadStoresFFAndLaterReadsLeaveTheVariable)
{
    for (size_t chunk : kChunkSizes) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        const Bytes raw("x\r");
        auto in = std::make_unique<TextInput>();
        open_fake_input(memory_host(), *in, raw, chunk);
        unsigned char ch = 0;
        ASSERT_TRUE(read_char(*in, ch));
        EXPECT_EQ(ch, 'x');
        ASSERT_TRUE(read_char(*in, ch));
        EXPECT_EQ(ch, '\r');

        ch = 'q';
        EXPECT_FALSE(read_char(*in, ch));
        EXPECT_EQ(ch, 0xFF);
        EXPECT_TRUE(in->eof && in->fail);
        EXPECT_FALSE(in->bad);

        ch = 'q';
        EXPECT_FALSE(read_char(*in, ch));
        EXPECT_EQ(ch, 'q');
        EXPECT_TRUE(in->eof && in->fail);
        EXPECT_FALSE(in->bad);
    }
}

TEST(TextInput, AnyFlagAlreadySetStopsTheRead)
{
    const Bytes raw("abc");
    for (int flag = 0; flag < 3; ++flag) {
        SCOPED_TRACE("flag " + std::to_string(flag));
        auto in = std::make_unique<TextInput>();
        open_fake_input(memory_host(), *in, raw);
        (flag == 0 ? in->eof : flag == 1 ? in->fail : in->bad) = true;
        unsigned char ch = 'q';
        EXPECT_FALSE(read_char(*in, ch));
        EXPECT_EQ(ch, 'q');
        EXPECT_TRUE(in->fail);
    }
}

TEST(TextInput, ByteFFIsTextNotTheEnd)
{
    const Bytes raw(
        "\xff\xff"
        "a");
    auto in = std::make_unique<TextInput>();
    open_fake_input(memory_host(), *in, raw);
    unsigned char ch = 0;
    ASSERT_TRUE(read_char(*in, ch));
    EXPECT_EQ(ch, 0xFF);
    EXPECT_FALSE(in->eof || in->fail || in->bad);
    EXPECT_EQ(read_all(*in),
              "\xff"
              "a");
}

// A text of several buffers, CR LF pairs at and around every multiple of the
// 64 KiB buffer (and of one byte less, where a held-back CR shifts the next
// block), plus a Ctrl-Z near the end.
Bytes
large_input()
{
    const size_t kSize = 4 * TextInput::kBufferSize + 100;
    std::mt19937 random(7);
    const char kAlphabet[] = "abc <>&;\t\r\n\r\n\r\x00\xff";
    Bytes raw(kSize, 'x');
    for (char& ch : raw)
        ch = kAlphabet[random() % (sizeof kAlphabet - 1)];
    for (size_t k = 1; k <= 4; ++k) {
        for (size_t boundary : {k * TextInput::kBufferSize, k * (TextInput::kBufferSize - 1)}) {
            for (size_t at = boundary - 3; at <= boundary + 2; at += 2) {
                raw[at] = '\r';
                raw[at + 1] = '\n';
            }
        }
    }
    raw[kSize - 40] = '\x1a';
    return raw;
}

TEST(TextInput, LargeInputOverSeveralBuffers)
{
    const Bytes raw = large_input();
    const Bytes expected = reference_delivery(raw);
    ASSERT_LT(expected.size(), raw.size());
    for (size_t chunk : {size_t{0}, TextInput::kBufferSize - 1, TextInput::kBufferSize, size_t{4099}}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto in = std::make_unique<TextInput>();
        open_fake_input(memory_host(), *in, raw, chunk);
        Bytes delivered = read_all(*in);
        ASSERT_EQ(delivered.size(), expected.size());
        EXPECT_TRUE(delivered == expected);
        EXPECT_TRUE(in->eof && in->fail);
        EXPECT_FALSE(in->bad);
    }
}

// Lines of a DOS file, most with a CR LF, some with a lone CR or an LF
// alone, through both builds of the CR removal: the AVX2 build and the
// SSE2 one (on a processor without AVX2 both runs take the SSE2 build).
TEST(TextInput, DosLinesThroughBothBuilds)
{
    std::mt19937 random(11);
    Bytes raw;
    while (raw.size() < 3 * TextInput::kBufferSize) {
        raw.append(random() % 90, 'a');
        const char* kEnds[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\r", "\n", "\r\r\n", "\r\n\r\n"};
        raw += kEnds[random() % 8];
    }
    const Bytes expected = reference_delivery(raw);
    for (bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2 build" : "SSE2 build");
        allow_avx2_scan(avx2);
        auto in = std::make_unique<TextInput>();
        open_fake_input(memory_host(), *in, raw, 0);
        EXPECT_TRUE(read_all(*in) == expected);
    }
    allow_avx2_scan(true);
}

// A scratch folder for the tests that go through the host file system.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "untag_text_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name.data();
    }
    void TearDown() override
    {
        for (const std::string& file : files_)
            std::remove(file.c_str());
        ::rmdir(folder_.c_str());
    }
    std::string path(const char* name)
    {
        files_.push_back(folder_ + "/" + name);
        return files_.back();
    }
    // Writes most of one output buffer and hands the buffer on.
    static void pass_block(TextOutput& out)
    {
        static const Bytes block(kBlockSize, 'x');
        write_output(out, reinterpret_cast<const unsigned char*>(block.data()), block.size());
        pass_output_on(out);
    }
    static constexpr size_t kBlockSize = TextOutput::kBufferSize - 8;
    // Makes every later write to `fd` fail: it then reads /dev/null.
    static void make_writes_fail(int fd)
    {
        int read_only = ::open("/dev/null", O_RDONLY);
        ASSERT_GE(read_only, 0);
        ASSERT_EQ(::dup2(read_only, fd), fd);
        ::close(read_only);
    }
    static Bytes read_file(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder_;
    std::vector<std::string> files_;
};

TEST_F(TextFileTest, LargeFileReadThroughTheHost)
{
    const Bytes raw = large_input();
    const std::string file = path("large.htm");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
    }
    auto in = std::make_unique<TextInput>();
    open_input(*in, real_host(), file.c_str());
    ASSERT_FALSE(in->fail || in->bad);
    Bytes delivered = read_all(*in);
    EXPECT_TRUE(delivered == reference_delivery(raw));
    EXPECT_TRUE(in->eof && in->fail);
    EXPECT_FALSE(in->bad);
    close_input(*in);
}

TEST_F(TextFileTest, OpeningAMissingFileSetsFail)
{
    auto in = std::make_unique<TextInput>();
    open_input(*in, real_host(), path("missing.htm").c_str());
    EXPECT_TRUE(in->fail);
    unsigned char ch = 'q';
    EXPECT_FALSE(read_char(*in, ch));
    EXPECT_EQ(ch, 'q');
}

TEST_F(TextFileTest, OutputWritesCrLfAndAddsNothingAtClose)
{
    const std::string file = path("out.txt");
    auto out = std::make_unique<TextOutput>();
    open_output(*out, real_host(), file.c_str());
    ASSERT_FALSE(out->fail || out->bad);
    write_output(*out, reinterpret_cast<const unsigned char*>("a\nb\r\n"), 5);
    write_output_byte(*out, '\n');
    write_output_byte(*out, 'c');
    write_output_byte(*out, 0);
    write_output_byte(*out, kCtrlZ);
    close_output(*out);
    EXPECT_FALSE(out->fail || out->bad);
    EXPECT_EQ(printable(read_file(file)), printable(Bytes("a\r\nb\r\r\n\r\nc\0\x1a", 12)));
}

// The open leaves the bytes of an existing file alone, so that the caller
// can look at the open file first; truncate_output empties it.
TEST_F(TextFileTest, OutputIsEmptiedOnlyByTruncate)
{
    const std::string file = path("old.txt");
    {
        std::ofstream old(file, std::ios::binary);
        old << "a much longer text than the new one";
    }
    auto out = std::make_unique<TextOutput>();
    ASSERT_EQ(open_output(*out, real_host(), file.c_str()), OutputOpening::kOpened);
    EXPECT_EQ(read_file(file), "a much longer text than the new one");
    truncate_output(*out);
    EXPECT_FALSE(out->fail || out->bad);
    EXPECT_EQ(read_file(file), "");
    write_output_byte(*out, 'x');
    close_output(*out);
    EXPECT_EQ(read_file(file), "x");
}

// The identity of the open file is the host's: the same for the file under
// any name, another for another file.
TEST_F(TextFileTest, OutputTakesTheIdentityOfTheOpenFile)
{
    const std::string first = path("first.txt");
    const std::string second = path("second.txt");
    auto out = std::make_unique<TextOutput>();
    ASSERT_EQ(open_output(*out, real_host(), first.c_str()), OutputOpening::kOpened);
    close_output(*out);
    FileIdentity of_first = out->identity;
    struct stat info;
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    EXPECT_EQ(of_first.device, static_cast<uint64_t>(info.st_dev));
    EXPECT_EQ(of_first.index, static_cast<uint64_t>(info.st_ino));

    ASSERT_EQ(open_output(*out, real_host(), second.c_str()), OutputOpening::kOpened);
    close_output(*out);
    EXPECT_NE(out->identity, of_first);
    ASSERT_EQ(open_output(*out, real_host(), (folder_ + "/./first.txt").c_str()), OutputOpening::kOpened);
    close_output(*out);
    EXPECT_EQ(out->identity, of_first);
}

// While it lives, writes past `bytes` fail as on a full disk (EFBIG, with
// SIGXFSZ ignored); then the limit and the signal are as they were.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_limit_);
        saved_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved_limit_;
        limit.rlim_cur = bytes;
        applied_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_limit_);
        ::signal(SIGXFSZ, saved_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool applied() const { return applied_; }

private:
    struct rlimit saved_limit_ {};
    void (*saved_handler_)(int) = SIG_DFL;
    bool applied_ = false;
};

TEST_F(TextFileTest, FailedWriteSetsBadAndKeepsIt)
{
    FileSizeLimit full_disk(0);
    ASSERT_TRUE(full_disk.applied());
    auto out = std::make_unique<TextOutput>();
    ASSERT_EQ(open_output(*out, real_host(), path("full.txt").c_str()), OutputOpening::kOpened);
    truncate_output(*out);
    ASSERT_FALSE(out->fail || out->bad);
    write_output_byte(*out, 'x');
    EXPECT_FALSE(out->bad);  // still in the buffer
    flush_output(*out);
    EXPECT_TRUE(out->bad);
    close_output(*out);
    open_output(*out, real_host(), path("after.txt").c_str());
    EXPECT_TRUE(out->bad);
    close_output(*out);
}

// A large file's full buffers go to the write-behind thread: a failed write
// of one of them must reach the stream even when nothing is left to write
// in place at the flush.
TEST_F(TextFileTest, FailedWriteOfHandedOverBuffersSetsBad)
{
    if (const char* runner = std::getenv("UNTAG_TEST_RUNNER"); runner != nullptr && *runner != 0)
        GTEST_SKIP() << "the Windows build writes every buffer in place";
    auto out = std::make_unique<TextOutput>();
    open_output(*out, real_host(), path("failing.txt").c_str());
    ASSERT_FALSE(out->fail || out->bad);
    for (int i = 0; i < 8; ++i)
        pass_block(*out);
    EXPECT_FALSE(out->bad);
    make_writes_fail(out->file);
    for (int i = 0; i < 4; ++i)
        pass_block(*out);
    flush_output(*out);
    EXPECT_TRUE(out->bad);
    close_output(*out);
}

// After a failed write nothing more reaches the file, not even once the
// file would take bytes again (a disk that had room again) and the later
// buffers would go to the write-behind thread.
TEST_F(TextFileTest, NothingIsWrittenAfterAFailedWrite)
{
    if (const char* runner = std::getenv("UNTAG_TEST_RUNNER"); runner != nullptr && *runner != 0)
        GTEST_SKIP() << "needs /dev/null";
    const std::string file = path("stopped.txt");
    auto out = std::make_unique<TextOutput>();
    open_output(*out, real_host(), file.c_str());
    ASSERT_FALSE(out->fail || out->bad);
    pass_block(*out);
    int writable = ::dup(out->file);
    ASSERT_GE(writable, 0);
    make_writes_fail(out->file);
    pass_block(*out);
    EXPECT_TRUE(out->bad);
    ASSERT_EQ(::dup2(writable, out->file), out->file);
    ::close(writable);
    for (int i = 0; i < 8; ++i)
        pass_block(*out);
    close_output(*out);
    EXPECT_TRUE(out->bad);
    EXPECT_EQ(read_file(file).size(), kBlockSize);
}

// Buffers of every fill, handed over one after another faster than they
// are written, reach the file whole and in order.
TEST_F(TextFileTest, HandedOverBuffersReachTheFileInOrder)
{
    const std::string file = path("order.txt");
    auto out = std::make_unique<TextOutput>();
    open_output(*out, real_host(), file.c_str());
    ASSERT_FALSE(out->fail || out->bad);
    Bytes expected;
    for (size_t i = 0; i < 40; ++i) {
        // From a few bytes up to several buffers, each piece its own letter.
        Bytes piece((i * 7919) % (3 * TextOutput::kBufferSize) + 1, static_cast<char>('a' + i % 26));
        write_output(*out, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        expected += piece;
        if (i % 3 == 0)
            pass_output_on(*out);
    }
    close_output(*out);
    EXPECT_FALSE(out->fail || out->bad);
    Bytes written = read_file(file);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the pieces reached the file out of order or damaged";
}

// --- What a name may hold besides a file of its own ----------------------------

enum class Occupant {
    SymbolicLinkToAFile,
    DanglingSymbolicLink,
    SymbolicLinkToAFolder,
    SymbolicLinkToADevice,
    HardLinkOfAFile,
    FifoWithoutAReader,
    FifoWithAReader,
    Device,
};

struct OccupantCase {
    const char* what;
    Occupant occupant;
};

const OccupantCase kOccupants[] = {
    {"symbolic link to a file", Occupant::SymbolicLinkToAFile},
    {"dangling symbolic link", Occupant::DanglingSymbolicLink},
    {"symbolic link to a folder", Occupant::SymbolicLinkToAFolder},
    {"symbolic link to a device", Occupant::SymbolicLinkToADevice},
    {"hard link of a file", Occupant::HardLinkOfAFile},
    {"FIFO without a reader", Occupant::FifoWithoutAReader},
    {"FIFO with a reader", Occupant::FifoWithAReader},
    {"device", Occupant::Device},
};

class OccupiedNameTest : public TextFileTest {
protected:
    void TearDown() override
    {
        if (reader_ >= 0)
            ::close(reader_);
        ::rmdir((folder_ + "/folder").c_str());
        TextFileTest::TearDown();
    }
    // Puts `occupant` under a name and gives that name; `kept` is a file
    // that must stay as it is.
    std::string occupy(Occupant occupant, const std::string& kept)
    {
        std::string name = path("name.txt");
        switch (occupant) {
        case Occupant::SymbolicLinkToAFile:
            EXPECT_EQ(::symlink(kept.c_str(), name.c_str()), 0);
            break;
        case Occupant::DanglingSymbolicLink:
            EXPECT_EQ(::symlink(path("missing.txt").c_str(), name.c_str()), 0);
            break;
        case Occupant::SymbolicLinkToAFolder:
            EXPECT_EQ(::mkdir((folder_ + "/folder").c_str(), 0755), 0);
            EXPECT_EQ(::symlink((folder_ + "/folder").c_str(), name.c_str()), 0);
            break;
        case Occupant::SymbolicLinkToADevice:
            EXPECT_EQ(::symlink("/dev/null", name.c_str()), 0);
            break;
        case Occupant::HardLinkOfAFile:
            EXPECT_EQ(::link(kept.c_str(), name.c_str()), 0);
            break;
        case Occupant::FifoWithoutAReader:
            EXPECT_EQ(::mkfifo(name.c_str(), 0644), 0);
            break;
        case Occupant::FifoWithAReader:
            EXPECT_EQ(::mkfifo(name.c_str(), 0644), 0);
            reader_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
            EXPECT_GE(reader_, 0);
            break;
        case Occupant::Device:
            return "/dev/null";
        }
        return name;
    }

    int reader_ = -1;
};

// Nothing is opened, the stream can be opened on the next name, and no file
// changes (a FIFO's reader gets no byte, a dangling link makes no file).
TEST_F(OccupiedNameTest, OutputRefusesLinksAndSpecialFiles)
{
    const std::string kept = path("kept.dat");
    for (const OccupantCase& c : kOccupants) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(kept, std::ios::binary | std::ios::trunc);
            out << "kept as it is";
        }
        std::string name = occupy(c.occupant, kept);
        auto out = std::make_unique<TextOutput>();
        EXPECT_EQ(open_output(*out, real_host(), name.c_str()), OutputOpening::kLinkOrSpecial);
        EXPECT_FALSE(out->is_open || out->fail || out->bad);
        EXPECT_EQ(read_file(kept), "kept as it is");
        struct stat info;
        EXPECT_NE(::stat(path("missing.txt").c_str(), &info), 0);
        if (reader_ >= 0) {
            char byte = 0;
            EXPECT_LE(::read(reader_, &byte, 1), 0);
            ::close(reader_);
            reader_ = -1;
        }
        ASSERT_EQ(open_output(*out, real_host(), path("next.txt").c_str()), OutputOpening::kOpened);
        close_output(*out);
        if (name != "/dev/null") {
            EXPECT_EQ(std::remove(name.c_str()), 0);
        }
        ::rmdir((folder_ + "/folder").c_str());
    }
}

TEST_F(TextFileTest, OutputOnAFolderFails)
{
    const std::string folder = folder_ + "/folder.txt";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    auto out = std::make_unique<TextOutput>();
    EXPECT_EQ(open_output(*out, real_host(), folder.c_str()), OutputOpening::kFailed);
    EXPECT_TRUE(out->fail);
    EXPECT_FALSE(out->is_open);
    ::rmdir(folder.c_str());
}

// Only a regular file is read, and the open never waits: a FIFO without a
// writer would hold a blocking open for ever, and a device such as
// /dev/zero would never end.
TEST_F(TextFileTest, InputIsARegularFileOrNothing)
{
    const std::string page = path("page.htm");
    {
        std::ofstream out(page, std::ios::binary);
        out << "page";
    }
    const std::string link = path("link.htm");
    ASSERT_EQ(::symlink(page.c_str(), link.c_str()), 0);
    const std::string fifo = path("fifo.htm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = folder_ + "/folder.htm";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

    struct Case {
        std::string name;
        bool opens;
    };
    const Case cases[] = {
        {page, true}, {link, true}, {fifo, false}, {"/dev/zero", false}, {folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto in = std::make_unique<TextInput>();
        open_input(*in, real_host(), c.name.c_str());
        EXPECT_EQ(in->fail, !c.opens);
        if (c.opens) {
            EXPECT_EQ(read_all(*in), "page");
        }
        close_input(*in);
    }
    ::rmdir(folder.c_str());
}

Bytes
memory_output(const TextOutput&)
{
    return memory_host().bytes_of("out.txt");
}

TEST(TextOutput, EveryLfBecomesCrLf)
{
    Bytes all;
    for (int ch = 0; ch < 256; ++ch)
        all.push_back(static_cast<char>(ch));
    Bytes expected;
    for (char ch : all) {
        if (ch == '\n')
            expected += '\r';
        expected += ch;
    }
    // Also more than one buffer, in one write and one character at a time.
    Bytes large;
    for (int i = 0; i < 600; ++i)
        large += all;
    Bytes expected_large;
    for (int i = 0; i < 600; ++i)
        expected_large += expected;

    auto out = std::make_unique<TextOutput>();
    open_fake_output(memory_host(), *out);
    write_output(*out, reinterpret_cast<const unsigned char*>(all.data()), all.size());
    close_output(*out);
    EXPECT_EQ(printable(memory_output(*out)), printable(expected));

    open_fake_output(memory_host(), *out);
    write_output(*out, reinterpret_cast<const unsigned char*>(large.data()), large.size());
    close_output(*out);
    EXPECT_TRUE(memory_output(*out) == expected_large);

    open_fake_output(memory_host(), *out);
    for (char ch : large)
        write_output_byte(*out, static_cast<unsigned char>(ch));
    close_output(*out);
    EXPECT_TRUE(memory_output(*out) == expected_large);
    EXPECT_FALSE(out->fail || out->bad);
}

TEST(TextOutput, OpeningWhileOpenFailsAndTheFlagStays)
{
    auto out = std::make_unique<TextOutput>();
    open_fake_output(memory_host(), *out);
    write_output_byte(*out, 'a');
    open_output(*out, memory_host(), "other.txt");
    EXPECT_TRUE(out->fail);
    EXPECT_FALSE(out->bad);
    // The stream that was open goes on as before.
    write_output_byte(*out, 'b');
    close_output(*out);
    EXPECT_EQ(memory_output(*out), "ab");
    EXPECT_TRUE(out->fail);

    // Opening again does not clear the earlier failure.
    open_output(*out, memory_host(), "out.txt");
    EXPECT_TRUE(out->fail);
    close_output(*out);
}

}  // namespace
