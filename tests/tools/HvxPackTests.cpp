/*
 * Runs the pack and unpack commands in process on files in a scratch folder, then judges the
 * returned status, the error text and the files left on disk. SetUp writes one scenario, the Pack
 * and Unpack helpers capture the error stream, and the tests read the results back by name from
 * the same folder. Failures are held to two rules: exactly one line of error text, and no new or
 * changed output file. The last test repeats the round trip through the built executable and the
 * shell, where only exit statuses and files can be seen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Commands.h"
#include "simulation/BinaryXml.h"
#include "xml/XmlText.h"
#include "ScratchFolder.h"

namespace {

// Elements nested three deep, attributes with shared and single values, Cyrillic, the five
// escaped characters, line ends inside a value, text, CDATA and comments.
const char* const ScenarioXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Game Name="Учебная станция" Version="1" Build="164" StartDateTime="45000.25" CurrentDateTime="45000.5"
      CheckPointDateTime="45000.25" StopDateTime="45001" Notes="&quot;a&quot; &amp; &apos;b&apos; &lt;c&gt;&#13;&#10;строка 2">
  <Pult Width="40" Height="20" Flags="$00000001">
    <Sections>
      <Section ID="0" Name="1П" Flags="$00000000"/>
      <Section ID="1" Name="2П" Flags="$00000000"/>
      <Section ID="2" Name="НП" Flags="$00000004"/>
    </Sections>
    <Signals><Signal ID="0" Name="Н1"/></Signals>
  </Pult>
  <Telephone><Chat>ДСП: готово<![CDATA[<сырой & текст>]]><!-- заметка --></Chat></Telephone>
  <Tasks/>
</Game>
)";

class HvxPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write("scenario.xml", ScenarioXml);
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a command or Read opens it. Binary mode keeps container bytes and line
        // ends unchanged.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const { return hv::ReadWholeFile(Path(name)); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    struct TResult {
        int Status;
        std::string Err;
    };
    TResult Pack(const hvx::TArgs& args)
    {
        std::ostringstream out, err;
        const int status = hvx::PackCommand(args, out, err);
        return {status, err.str()};
    }
    TResult Unpack(const hvx::TArgs& args)
    {
        std::ostringstream out, err;
        const int status = hvx::UnpackCommand(args, out, err);
        return {status, err.str()};
    }

    test::TScratchFolder Dir{"hvx-pack"};
};

// True when the first line end is also the last byte: "a\n" passes, while "a\nb\n" fails because
// find gives 1 and the last index is 3. The empty check has to come first, since back() on an
// empty string is undefined.
bool IsOneLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// Replaces the key text for one scope. The environment belongs to the whole process, so without
// the restore later tests would run with this key.
class ScopedKeyText {
public:
    explicit ScopedKeyText(const char* value)
    {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv("HOLVASTRIN_KEY_TEXT"))
            Old = old;
        ::setenv("HOLVASTRIN_KEY_TEXT", value, 1);
    }
    ~ScopedKeyText()
    {
        if (Old)
            ::setenv("HOLVASTRIN_KEY_TEXT", Old->c_str(), 1);
        else
            ::unsetenv("HOLVASTRIN_KEY_TEXT");
    }

private:
    // Without a value when the variable was not set at all, which the destructor must tell apart
    // from a variable set to an empty text.
    std::optional<std::string> Old;
};

}  // namespace

TEST_F(HvxPackTest, EachCoderPacksAndUnpacksToTheSameDocument)
{
    // The expectation is the scenario loaded and rendered again, so the layout of the literal
    // above does not have to match the writer's output.
    const std::string expected = hv::ToXmlText(*hv::LoadXmlFile(Path("scenario.xml")));
    struct TCase {
        std::vector<std::string> Option;
        const char* CoderName;
    };
    // The first case gives no option and so fixes the default coder; its expected name equals that
    // of the last case.
    const TCase cases[] = {
        {{}, "aesz"},
        {{"--coder", "none"}, "none"},
        {{"--coder", "zlib"}, "zlib"},
        {{"--coder", "aesz"}, "aesz"},
    };
    for (const TCase& c : cases) {
        hvx::TArgs args{Path("scenario.xml"), Path("packed.hvx")};
        args.insert(args.end(), c.Option.begin(), c.Option.end());
        const TResult packed = Pack(args);
        ASSERT_EQ(packed.Status, 0) << packed.Err;
        EXPECT_EQ(packed.Err, "");
        // The round trip alone would succeed with whichever coder was used, so the name is read
        // from the container itself.
        EXPECT_EQ(hv::BinaryCoderName(Read("packed.hvx")), c.CoderName);

        // Each round overwrites the same two files. The ASSERT on packing keeps this call from
        // unpacking the container of the round before.
        const TResult unpacked = Unpack({Path("packed.hvx"), Path("unpacked.xml")});
        ASSERT_EQ(unpacked.Status, 0) << unpacked.Err;
        EXPECT_EQ(Read("unpacked.xml"), expected) << c.CoderName;
    }
    // The option may stand first as well.
    ASSERT_EQ(Pack({"--coder", "zlib", Path("scenario.xml"), Path("first.hvx")}).Status, 0);
    EXPECT_EQ(hv::BinaryCoderName(Read("first.hvx")), "zlib");
}

TEST_F(HvxPackTest, FailuresPrintOneLineAndWriteNothing)
{
    Write("broken.xml", "<Game><Pult></Game>");
    ASSERT_EQ(Pack({Path("scenario.xml"), Path("good.hvx")}).Status, 0);
    std::string cut = Read("good.hvx");
    // One byte less is the smallest possible cut, so a reader that only notices large losses would
    // fail here.
    Write("cut.hvx", cut.substr(0, cut.size() - 1));

    struct TCase {
        const char* What;
        bool IsPack;
        hvx::TArgs Args;
    };
    const TCase cases[] = {
        {"pack without files", true, {}},
        {"pack with one file", true, {Path("scenario.xml")}},
        {"pack with three files", true, {Path("scenario.xml"), Path("out"), Path("more")}},
        {"unknown coder", true, {Path("scenario.xml"), Path("out"), "--coder", "gzip"}},
        {"coder without a name", true, {Path("scenario.xml"), Path("out"), "--coder"}},
        {"unknown option", true, {Path("scenario.xml"), Path("out"), "--fast"}},
        {"missing input", true, {Path("absent.xml"), Path("out")}},
        {"broken text XML", true, {Path("broken.xml"), Path("out")}},
        {"output folder missing", true, {Path("scenario.xml"), Path("no/such/dir/out")}},
        {"unpack with one file", false, {Path("good.hvx")}},
        {"unpack takes no coder", false, {Path("good.hvx"), Path("out"), "--coder", "none"}},
        {"unpack of text XML", false, {Path("scenario.xml"), Path("out")}},
        {"unpack of a cut container", false, {Path("cut.hvx"), Path("out")}},
        {"unpack of a missing file", false, {Path("absent.hvx"), Path("out")}},
    };
    for (const TCase& c : cases) {
        const TResult r = c.IsPack ? Pack(c.Args) : Unpack(c.Args);
        EXPECT_NE(r.Status, 0) << c.What;
        EXPECT_TRUE(IsOneLine(r.Err)) << c.What << ": " << r.Err;
        // Looked at after each case, so that a stray output is reported under the case that made
        // it.
        EXPECT_FALSE(Exists("out")) << c.What;
    }
    // Nothing was left beside the outputs either.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir.Dir()))
        ++files;
    // The four are scenario.xml, broken.xml, good.hvx and cut.hvx. The iterator lists folders too,
    // so a created "no" folder would also raise the count.
    EXPECT_EQ(files, 4u);
}

TEST_F(HvxPackTest, AFailedUnpackLeavesAnExistingOutputAlone)
{
    // The literal is split after \x02 because a hex escape takes in all hex digits that follow,
    // and "ae" would join it. A zero byte must not be added, since the conversion to std::string
    // would stop there.
    Write("damaged.hvx", "$BXM\x02" "aesz\x0A\x20" "not a cipher");
    Write("out.xml", "old");
    const TResult r = Unpack({Path("damaged.hvx"), Path("out.xml")});
    EXPECT_NE(r.Status, 0);
    EXPECT_TRUE(IsOneLine(r.Err)) << r.Err;
    EXPECT_EQ(Read("out.xml"), "old");
}

TEST_F(HvxPackTest, AnotherKeyTextCannotUnpack)
{
    {
        const ScopedKeyText key("0123456789abcdef0123456789ABCDEF");
        ASSERT_EQ(Pack({Path("scenario.xml"), Path("keyed.hvx")}).Status, 0);
        // Unpacking under the same key shows that the container is good, so the failure in the
        // next block comes from the changed key.
        ASSERT_EQ(Unpack({Path("keyed.hvx"), Path("same.xml")}).Status, 0);
    }
    {
        const ScopedKeyText key("fedcba9876543210fedcba9876543210");
        const TResult r = Unpack({Path("keyed.hvx"), Path("other.xml")});
        EXPECT_NE(r.Status, 0);
        EXPECT_TRUE(IsOneLine(r.Err)) << r.Err;
        EXPECT_EQ(r.Err.find("0123456789"), std::string::npos) << "the key is never shown";
        EXPECT_FALSE(Exists("other.xml"));
    }
}

TEST_F(HvxPackTest, TheToolRunsTheCommands)
{
    const std::string hvx = HVX_EXECUTABLE;
    // The quotes keep a path with spaces together as one shell argument.
    const std::string pack = hvx + " pack '" + Path("scenario.xml") + "' '" + Path("tool.hvx") + "' --coder zlib";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    const std::string unpack = hvx + " unpack '" + Path("tool.hvx") + "' '" + Path("tool.xml") + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    EXPECT_EQ(Read("tool.xml"), hv::ToXmlText(*hv::LoadXmlFile(Path("scenario.xml"))));
    // The scenario is text XML and no container, so unpack must refuse it. Its error line is
    // discarded to keep the test log readable.
    const std::string bad = hvx + " unpack '" + Path("scenario.xml") + "' '" + Path("x.xml") + "' 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}
