// Test support shared by the headless and display test mains.
#include "tests/support/test_support.h"

#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/mstream.h>
#include <zlib.h>

#include "core/data_files.h"
#include "core/data_names.h"
#include "core/termination.h"

void NbInstallAssertHandlerForTests()
{
    // The handler records a non-fatal failure at the toolkit's own file and line, naming the
    // function, condition and message, so the test goes on.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                           const wxString& cond, const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str().data(), line)
            << "toolkit assert in " << func.utf8_str().data() << ": " << cond.utf8_str().data()
            << " " << msg.utf8_str().data();
    });
}

void NbForgetTerminationBetweenTests()
{
    // The listener is appended to googletest's listener list, which takes ownership of it.
    class Forget : public ::testing::EmptyTestEventListener {
        // Runs before each test body, so a termination request left by an earlier test cannot end
        // the next one early.
        void OnTestStart(const ::testing::TestInfo&) override { NbClearTerminationRequest(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new Forget);
}

NbTestAppCore::NbTestAppCore()
    : Answer(wxOK)
{
    // Each message box is recorded, with its text and caption converted through ISO-8859-1, and
    // answered with whatever Answer holds at that moment, so a test may change the answer between
    // boxes.
    SetMessageHandler([this](const wxString& text, const wxString& caption, long style) {
        Messages.push_back({ std::string(text.ToStdString(wxConvISO8859_1)),
            std::string(caption.ToStdString(wxConvISO8859_1)), style });
        return Answer;
    });
    SetDiagnosticHandler([this](const std::string& line) {
        // Trailing newlines are cut: "a\n\n" keeps "a". A line made only of newlines gives an
        // empty string, since npos + 1 wraps to 0.
        Diagnostics.push_back(line.substr(0, line.find_last_not_of('\n') + 1));
    });
}

NbTempDir::NbTempDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        // The name is two random values in hex. create_directory returns false when the folder
        // already exists, which leads to another attempt, up to 100 attempts in all.
        name << "nbtest-" << std::hex << random() << random();
        std::filesystem::path candidate = std::filesystem::temp_directory_path() / name.str();
        if (std::filesystem::create_directory(candidate)) {
            Root = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

NbTempDir::~NbTempDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(Root, ignored);
}

std::filesystem::path NbTempDir::Write(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path path = Root / relative;
    // Parent folders are made first, so `relative` may hold subfolders such as "a/b/c.wav".
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string NbTempDir::Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

NbScopedWorkingDirectory::NbScopedWorkingDirectory(const std::filesystem::path& path)
    : Previous(std::filesystem::current_path())
{
    // Previous is taken in the initializer list, before the change, so the destructor can go back
    // to it without throwing.
    std::filesystem::current_path(path);
}

NbScopedWorkingDirectory::~NbScopedWorkingDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(Previous, ignored);
}

namespace {
// One step of a zlib stream: what deflate gives for `input` with that flush.
std::string Deflate(z_stream& stream, const std::string& input, int flush)
{
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    char buffer[1 << 16];
    // Repeats while the 64 KiB buffer comes back full, since deflate may have more output pending.
    // A pass that leaves room means all of the output was taken.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    return out;
}

std::string U32(uint32_t value)
{
    std::string bytes(4, '\0');
    // Writes the value little-endian: 0x01020304 gives the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}
} // namespace

std::string NbCompressRepeating(const std::string& head, const std::string& chunk, size_t times)
{
    z_stream stream {};
    deflateInit(&stream, 9);
    std::string out = Deflate(stream, head, Z_FULL_FLUSH);
    const std::string first = Deflate(stream, chunk, Z_FULL_FLUSH);
    // A second full-flushed copy of the chunk must compress to the same bytes as the first, which
    // is what lets `first` be repeated without deflating again. The second copy is only compared,
    // not appended.
    EXPECT_EQ(Deflate(stream, chunk, Z_FULL_FLUSH), first) << "the chunk's bytes repeat";
    out.reserve(out.size() + first.size() * times + 16);
    for (size_t i = 0; i < times; ++i)
        out += first;
    out += Deflate(stream, "", Z_FINISH);
    deflateEnd(&stream);
    return out;
}

namespace {
// A data pack whose entries, one for each name, all claim `inflated` bytes of one stream.
std::string PackOfOneStream(
    const std::vector<std::string>& names, uint32_t inflated, const std::string& stream)
{
    std::string index;
    for (const std::string& name : names) {
        // Each entry holds the name's length in two little-endian bytes, the name, the inflated
        // size, and offset 0, so every entry points at the same block.
        index += static_cast<char>(name.size() & 0xFF);
        index += static_cast<char>(name.size() >> 8);
        index += name + U32(inflated) + U32(0);
    }
    // The block starts right after the 8-byte header and the index. With one name "a", the index
    // is 2 + 1 + 4 + 4 = 11 bytes and base is 19. The block is the stream's 32-bit length, then
    // the stream.
    const auto base = static_cast<uint32_t>(8 + index.size());
    return U32(base) + U32(static_cast<uint32_t>(names.size())) + index
        + U32(static_cast<uint32_t>(stream.size())) + stream;
}
} // namespace

std::string NbFourGigabytePack(const std::vector<std::string>& names)
{
    constexpr uint32_t Claimed = 0xFFFFFFFF;
    // 4100 mebibytes of zeros, which is above the claimed size, each mebibyte copied from one
    // compressed piece.
    const std::string stream = NbCompressRepeating("", std::string(1 << 20, '\0'), 4100);
    // Deflate gives at most 1032 bytes for one: a smaller stream would not be believed.
    EXPECT_GE(stream.size() * 1032, uint64_t { Claimed });
    return PackOfOneStream(names, Claimed, stream);
}

std::string NbZeroPack(const std::string& name, uint32_t megabytes, const std::string& prefix)
{
    z_stream zs {};
    deflateInit(&zs, 1);
    const std::string chunk(1 << 20, '\0');
    std::string stream;
    for (uint32_t i = 0; i < megabytes; ++i)
        stream += Deflate(zs, i == 0 ? prefix + chunk.substr(prefix.size()) : chunk, Z_NO_FLUSH);
    stream += Deflate(zs, "", Z_FINISH);
    deflateEnd(&zs);
    return PackOfOneStream({ name }, megabytes << 20, stream);
}

int64_t NbUseZeroPack(
    NbAppCore& core, const std::string& name, uint32_t megabytes, const std::string& prefix)
{
    // The pack is written into the working directory, so the caller chooses where by setting that
    // first, for example with NbScopedWorkingDirectory.
    std::ofstream("Game.dat", std::ios::binary | std::ios::trunc)
        << NbZeroPack(name, megabytes, prefix);
    core.PackFileName = "Game.dat";
    // The size is built in 64 bits, so 4096 megabytes gives 4294967296 rather than wrapping.
    return core.ReadPackIndex() ? int64_t { megabytes } << 20 : 0;
}

std::string NbSpoilMiddle(std::string bytes)
{
    // Inverts the bytes in [size/3, 2*size/3): with 10 bytes, bytes 3 to 5 are inverted. Fewer
    // than 3 bytes are left as they are.
    const size_t from = bytes.size() / 3;
    for (size_t i = from; i < 2 * from; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
}

std::string NbSpoilPackEntry(std::string pack, const std::string& name)
{
    wxMemoryInputStream stream(pack.data(), pack.size());
    NbPackIndex index;
    uint32_t base = 0;
    // These expectations are non-fatal, so the lookup below still runs. A missing entry returns
    // the pack unchanged.
    EXPECT_TRUE(ParsePackIndex(stream, index, base));
    const auto entry = index.find(NormalisePackName(name));
    EXPECT_NE(entry, index.end()) << name << " is not in the pack";
    if (entry == index.end())
        return pack;
    // The block: a 32-bit length, then the zlib stream.
    const size_t block = size_t { base } + entry->second.Offset;
    uint32_t length = 0;
    // The length is little-endian and is read from its highest byte down: the bytes 10 00 00 00
    // give 16.
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<uint8_t>(pack.at(block + static_cast<size_t>(i)));
    const std::string spoilt = NbSpoilMiddle(pack.substr(block + 4, length));
    // Only the stream's bytes change. The length and the index stay as they were, so the entry is
    // still found.
    return pack.replace(block + 4, length, spoilt);
}

void NbWriteUnreadableFile(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    // The one byte makes the file exist before resize_file extends it to 2^32 + 1 bytes.
    std::ofstream(path, std::ios::binary).put('x');
    std::filesystem::resize_file(path, (uint64_t(1) << 32) + 1);
}

::testing::AssertionResult NbHeldOnce(double times)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr double Shadow = 0.125;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr double Shadow = 0.125;
#else
    constexpr double Shadow = 0.0;
#endif
#else
    constexpr double Shadow = 0.0;
#endif
    // Accepts between 0.9 and 1.1 times the size, or up to 1.225 under AddressSanitizer, which
    // both the GCC macro and Clang's __has_feature detect.
    if (times >= 0.9 && times <= 1.1 + Shadow)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the peak is " << times << " times the size";
}

std::optional<double> NbPeakTimes(int64_t size, const std::function<void()>& work)
{
    const auto status = [](const std::string& field) {
        std::ifstream in("/proc/self/status");
        // Lines are matched by prefix. The figure after the field is in kB, hence the factor of
        // 1024; -1 means the field is missing.
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0)
                return int64_t { std::stoll(line.substr(field.size())) } * 1024;
        return int64_t { -1 };
    };
    // The high-water mark is reset before VmRSS is read, so the later VmHWM reflects only what
    // `work` adds on top. A write failure shows only after close, so the stream is checked then.
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    reset.close();
    const int64_t before = status("VmRSS:");
    if (!reset || before < 0)
        return std::nullopt;
    work();
    const int64_t peak = status("VmHWM:");
    if (peak < 0)
        return std::nullopt;
    // For example, 100 MiB resident before, a 164 MiB peak and a size of 64 MiB give 1.0.
    const double times = double(peak - before) / double(size);
    ::testing::Test::RecordProperty("PeakTimesTheSize", std::to_string(times));
    return times;
}
