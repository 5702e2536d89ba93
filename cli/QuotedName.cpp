/*
 * Writes a path as one quoted word, reading it as fs::VisiblePieces up to twice. The first pass
 * only decides whether plain quotes are enough and stops at the first piece that needs more; the
 * second builds the escaped form.
 */
#include "cli/QuotedName.h"

#include "platform/fs/DisplayName.h"

namespace parvex::cli {
namespace {

using Kind = fs::VisiblePiece::Kind;

// Always three digits, so a digit that follows in the path is not taken into the escape. The byte
// 0xE9 gives 3, 5 and 1: \351.
void AppendOctal(std::string& out, char32_t byte) {
    out += '\\';
    out += static_cast<char>('0' + ((byte >> 6) & 3));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string QuotedName(std::string_view path) {
    bool plain = true;
    fs::VisiblePieces scan(path);
    for (fs::VisiblePiece piece; plain && scan.Next(piece);) {
        // A backslash does not end the plain form, because single quotes keep it literal; only
        // inside $'...' must it be doubled.
        plain = piece.kind == Kind::Text && piece.value != U'\'';
    }
    if (plain) {
        return "'" + std::string(path) + "'";
    }
    std::string quoted = "$'";
    fs::VisiblePieces pieces(path);
    for (fs::VisiblePiece piece; pieces.Next(piece);) {
        switch (piece.kind) {
            case Kind::Text:
                if (piece.value == U'\'' || piece.value == U'\\') {
                    quoted += '\\';
                }
                quoted += piece.bytes;
                break;
            case Kind::Control:
                if (piece.value == U'\n') {
                    quoted += "\\n";
                } else if (piece.value == U'\t') {
                    quoted += "\\t";
                } else if (piece.value == U'\r') {
                    quoted += "\\r";
                } else {
                    AppendOctal(quoted, piece.value);
                }
                break;
            case Kind::Byte:
                AppendOctal(quoted, piece.value);
                break;
            case Kind::CodePoint:
                quoted += fs::CodePointEscape(piece.value);
                break;
        }
    }
    return quoted + "'";
}

}  // namespace parvex::cli
