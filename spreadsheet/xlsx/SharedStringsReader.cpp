/*
 * Gathers the text of each shared string item from parser events and interns it when the item
 * closes.
 */
#include "spreadsheet/xlsx/SharedStringsReader.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/StringPool.h"
#include "spreadsheet/xlsx/XmlText.h"

namespace spreadsheet::xlsx {

void SharedStringsHandler::startElement(std::string_view name, const char**) {
    if (name == "si") {
        m_inItem = true;
        m_text.clear();
    } else if (name == "rPh") {
        // While this count is above zero, t elements are skipped, so pronunciation hints stay out
        // of the text.
        ++m_phonetic;
    } else if (name == "t" && m_inItem && m_phonetic == 0) {
        m_inT = true;
    }
}

void SharedStringsHandler::endElement(std::string_view name) {
    if (name == "t") {
        m_inT = false;
    } else if (name == "rPh") {
        --m_phonetic;
    } else if (name == "si" && m_inItem) {
        m_inItem = false;
        // Decoding waits for the whole text, since characters may deliver it in pieces.
        decodeEscapes(m_text);
        // Empty and repeated texts are pushed too, or later file indexes would shift.
        m_ids.push_back(m_pool.intern(m_text));
    }
}

void SharedStringsHandler::characters(const char* text, size_t size) {
    if (m_inT) {
        if (m_text.size() + size > (size_t{32} << 20)) {
            throw Error("The workbook is damaged: a shared text is longer than 32 MiB");
        }
        m_text.append(text, size);
    }
}

} // namespace spreadsheet::xlsx
