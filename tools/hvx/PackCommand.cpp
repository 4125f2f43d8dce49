/*
 * Turns scenario XML into a binary container and back for the command line. Both commands go
 * through ParseArgs first, then do the work inside one try block, so that errors end as a line on
 * err and an exit status: 2 for wrong arguments, 1 for failed work, 0 for success. The output file
 * is written last, once the input has been read and converted in full. Pack chooses the coder from
 * its arguments, while unpack takes it from the container itself.
 */
#include <optional>
#include <stdexcept>

#include "Commands.h"
#include "core/Errors.h"
#include "simulation/BinaryXml.h"
#include "simulation/Coders.h"
#include "xml/XmlText.h"

namespace hvx {
namespace {

struct TPackArgs {
    std::vector<std::string> Files;
    // Empty when the option was not given, which lets ParseArgs notice a second one and
    // PackCommand keep its default.
    std::optional<std::string> Coder;
};

// Two file names, and for pack the one option "--coder NAME"; throws std::invalid_argument.
TPackArgs ParseArgs(const TArgs& args, bool coderAllowed)
{
    TPackArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The option may stand before, between or after the file names. For unpack it falls
        // through to the next branch and is reported as unknown. A single dash is too short to be
        // an option and counts as a file name.
        if (a == "--coder" && coderAllowed) {
            if (i + 1 == args.size())
                throw std::invalid_argument("--coder needs one of none, zlib, aesz");
            if (parsed.Coder)
                throw std::invalid_argument("--coder given twice");
            // Steps over the name as well, so it is not taken for a file in the next round.
            parsed.Coder = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            throw std::invalid_argument("unknown option " + a);
        } else {
            parsed.Files.push_back(a);
        }
    }
    if (parsed.Files.size() != 2)
        throw std::invalid_argument(coderAllowed ? "usage: hvx pack IN.xml OUT.hvx [--coder none|zlib|aesz]"
                                                 : "usage: hvx unpack IN.hvx OUT.xml");
    return parsed;
}

}  // namespace

int PackCommand(const TArgs& args, std::ostream&, std::ostream& err)
{
    TPackArgs parsed;
    // Used when no coder is named.
    int kind = TsdCoderKind::Aesz;
    try {
        parsed = ParseArgs(args, true);
        if (parsed.Coder) {
            kind = hv::CoderKindByName(*parsed.Coder);
            // A negative kind means the name is not known, and it must be caught here, before the
            // cast to uint8_t below.
            if (kind < 0)
                throw std::invalid_argument("unknown coder \"" + *parsed.Coder + "\" (none, zlib or aesz)");
        }
    } catch (const std::invalid_argument& e) {
        err << "hvx pack: " << e.what() << "\n";
        return 2;
    }
    try {
        const auto doc = hv::LoadXmlFile(parsed.Files[0]);
        // Built whole before the output is touched; the output is then replaced in one step.
        const std::string bytes = hv::WriteBinaryData(*doc, static_cast<uint8_t>(kind), hv::ProgramKeyText());
        hv::WriteFileAtomically(parsed.Files[1], bytes);
    } catch (const std::exception& e) {
        err << "hvx pack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int UnpackCommand(const TArgs& args, std::ostream&, std::ostream& err)
{
    TPackArgs parsed;
    try {
        parsed = ParseArgs(args, false);
    } catch (const std::invalid_argument& e) {
        err << "hvx unpack: " << e.what() << "\n";
        return 2;
    }
    try {
        const std::string bytes = hv::ReadWholeFile(parsed.Files[0]);
        // Checked before the coder name is read, since other files have no such field to read.
        if (!hv::HasBinarySignature(bytes))
            throw ELoadError(parsed.Files[0] + ": not a scenario container");
        auto doc = TNativeXml::CreateForLoading();
        // Decoded by the coder the file names; an unknown name finds no decoder and is refused.
        const int kind = hv::CoderKindByName(hv::BinaryCoderName(bytes));
        doc->SetCoderKind(static_cast<uint8_t>(kind < 0 ? TsdCoderKind::None : kind));
        // The coder and the key are set on the document before ReadBinaryData, which gets neither
        // as an argument.
        doc->KeyText = hv::ProgramKeyText();
        try {
            hv::ReadBinaryData(*doc, bytes);
        } catch (const ELoadError& e) {
            // Adds the input's name to the decoder's message; the outer handler then prints it and
            // returns 1.
            throw ELoadError(parsed.Files[0] + ": " + e.what());
        }
        // Reached only after the whole container has been decoded, so a damaged input leaves an
        // existing output file as it was.
        hv::SaveXmlFile(*doc, parsed.Files[1]);
    } catch (const std::exception& e) {
        err << "hvx unpack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace hvx
