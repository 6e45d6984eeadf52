// Writes the small seed corpus of each fuzz target: make_seeds OUTDIR (creates OUTDIR/fuzz_csv, fuzz_xls,
// fuzz_biff, fuzz_xlsx).
#include "tests/spreadsheet/FileFormatsTestSupport.h"
#include "tests/spreadsheet/XlsFixtures.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Creates the folder on demand, so the calls in main can come in any order. An existing seed of
// the same name is replaced.
void write(const fs::path& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const fs::path out = argv[1];
    // The texts cover line ends, quoting, number and error forms, byte order marks and empty
    // fields. The one starting with FF FE holds zero bytes, so its length is given: 2 for the mark
    // plus 8 for four two-byte characters. Its literal is split because the hex escape would
    // otherwise take in the letter a as another digit.
    const std::vector<std::string> texts = {
        "a,b,c\r\n1,2,3\r\n",
        "\"quoted, field\",\"say \"\"hi\"\"\"\n\"multi\nline\",x\n",
        "1,234,\"1,234\",50%,12.5%,1E5,TRUE,false,#N/A,#DIV/0!\n",
        "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87,007\n",
        "\xD6\xD0\xCE\xC4,\xB1\xED\n",
        std::string("\xFF\xFE"
                    "a\0,\0b\0\n\0",
                    10),
        ",,,\n\n\r\n,x",
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        write(out / "fuzz_csv", "seed" + std::to_string(i) + ".csv", texts[i]);
    }

    using xlsfixtures::XlsCell;
    // Besides plain numbers and strings this uses the Rk, Label, Boolean, Date and Time cell
    // kinds. The second sheet's only cell lies away from the top left corner.
    write(out / "fuzz_xls", "values.xls",
          xlsfixtures::xlsFile(
              {{"First",
                {XlsCell::num(0, 0, 3.25), XlsCell::num(0, 1, 42, XlsCell::Kind::Rk), XlsCell::str(1, 0, "hello"),
                 XlsCell::str(1, 1, "label", XlsCell::Kind::Label), XlsCell::boolean_(2, 0, true),
                 XlsCell::num(2, 1, 45000, XlsCell::Kind::Date), XlsCell::num(3, 0, 0.25, XlsCell::Kind::Time)}},
               {"Second", {XlsCell::str(4, 2, "x")}}}));
    // A well-formed compound file without a "Workbook" stream, so the lookup of that stream comes
    // back empty.
    write(out / "fuzz_xls", "encrypted.xls",
          xlsfixtures::compoundFile({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}));

    // Both targets walk the records for formula results, so both start from the same number, text,
    // boolean and error results.
    for (const char* target : {"fuzz_xls", "fuzz_biff"}) {
        write(out / target, "formulas-mini.xls",
              xlsfixtures::xlsFile({{"F",
                                     {XlsCell::num(0, 0, 1.5, XlsCell::Kind::FormulaNumber),
                                      XlsCell::str(0, 1, "text", XlsCell::Kind::FormulaText),
                                      XlsCell::boolean_(0, 2, true, XlsCell::Kind::FormulaBoolean),
                                      XlsCell::num(0, 3, 0x07, XlsCell::Kind::FormulaError),
                                      XlsCell::num(1, 0, 0x2A, XlsCell::Kind::Error)}}},
                                   false, true));
    }
    write(out / "fuzz_biff", "values.xls", xlsfixtures::xlsFile({{"S", {XlsCell::num(0, 0, 1)}}}));

    // A zip archive begins with "PK", which sends these seeds through the whole xlsx reader and
    // not to a single part reader.
    write(out / "fuzz_xlsx", "values.xlsx",
          formatstest::zipArchive(formatstest::xlsxParts(formatstest::sheetXml(
              "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c>"
              "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\"><f>A1*2</f><v>2</v></c></row>",
              "A1:D1"))));
    // The declared range spans the full grid although the sheet has no rows, so declared and real
    // size differ as far as they can.
    write(out / "fuzz_xlsx", "empty-sheet.xlsx",
          formatstest::zipArchive(formatstest::xlsxParts(formatstest::sheetXml("", "A1:XFD1048576"))));
    return 0;
}
