#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet::xlsx {

class ZipPackage;

struct Relationship {
    std::string id;
    std::string type;   // full type URI
    std::string target; // part name inside the package, resolved against the source part ("xl/worksheets/sheet1.xml")
    bool external = false;

    // True when the type URI ends in "/<kind>" (transitional and strict URIs differ only before that).
    bool is(std::string_view kind) const;
};

// The relationships of `sourcePart` ("" for the package itself); empty when the part has none.
std::vector<Relationship> readRelationships(ZipPackage& package, std::string_view sourcePart);

// Resolves a relationship target ("worksheets/sheet1.xml", "/xl/styles.xml", "../theme/theme1.xml") against
// the part that holds the relationship.
std::string resolvePartName(std::string_view sourcePart, std::string_view target);

} // namespace spreadsheet::xlsx
