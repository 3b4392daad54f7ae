/*
 * Labels, hashes and converts the place of a passage, which is one of three cases held in a
 * variant. Each function tests for a page, then a heading, and treats what is left as a sheet row.
 * In JSON the case is the name of the single outer key, and its values lie in the object beneath.
 * A fourth case would need a branch in every one of these functions, as well as its key in the
 * list that fromJson counts.
 */
#include "KestrovaEngine/model/SemanticAnchor.h"

#include "KestrovaEngine/platform/Hashing.h"

namespace kestrova {

using json::JsonError;

// Each number is checked by json::number under its own field name, so a non-finite one throws and
// no partial rectangle is written.
json::Value SemanticAnchor::NormalizedRect::toJson() const {
    json::Value o = json::Value::object();
    o["x"] = json::number(x, "x");
    o["y"] = json::number(y, "y");
    o["width"] = json::number(width, "width");
    o["height"] = json::number(height, "height");
    return o;
}

SemanticAnchor::NormalizedRect SemanticAnchor::NormalizedRect::fromJson(const json::Value& value) {
    json::requireObject(value, "boundingBox");
    return NormalizedRect{json::requireDouble(value, "x"), json::requireDouble(value, "y"),
                          json::requireDouble(value, "width"), json::requireDouble(value, "height")};
}

std::string SemanticAnchor::badgeTitle() const {
    if (const Page* p = asPage()) {
        return "p. " + std::to_string(p->pageNumber);
    }
    if (const Heading* h = asHeading()) {
        return "\u00A7 " + h->title;
    }
    // The two tests above leave SheetRow as the remaining case; for another one std::get would
    // throw std::bad_variant_access.
    const SheetRow& s = std::get<SheetRow>(m_value);
    return s.sheetName + ": " + s.rowRange;
}

std::size_t SemanticAnchor::hash() const {
    Hasher h;
    // The case number goes in first, 0 for a page, 1 for a heading and 2 for a sheet row, so that
    // different cases with similar contents feed different input to the hash.
    h.combine(m_value.index());
    if (const Page* p = asPage()) {
        h.combine(p->pageNumber);
        // Mixing in the presence flag keeps page 3 without a rectangle apart from page 3 with a
        // rectangle of four zeros.
        h.combine(p->boundingBox.has_value());
        if (p->boundingBox) {
            h.combineDouble(p->boundingBox->x);
            h.combineDouble(p->boundingBox->y);
            h.combineDouble(p->boundingBox->width);
            h.combineDouble(p->boundingBox->height);
        }
    } else if (const Heading* hd = asHeading()) {
        h.combine(hd->title);
    } else {
        const SheetRow& s = std::get<SheetRow>(m_value);
        h.combine(s.sheetName);
        h.combine(s.rowRange);
    }
    return h.finalize();
}

json::Value SemanticAnchor::toJson() const {
    json::Value inner = json::Value::object();
    json::Value outer = json::Value::object();
    if (const Page* p = asPage()) {
        inner["pageNumber"] = p->pageNumber;
        // Without a rectangle the key is left out, so page 3 becomes {"page": {"pageNumber": 3}}.
        if (p->boundingBox) {
            inner["boundingBox"] = p->boundingBox->toJson();
        }
        outer["page"] = std::move(inner);
    } else if (const Heading* h = asHeading()) {
        inner["title"] = h->title;
        outer["heading"] = std::move(inner);
    } else {
        const SheetRow& s = std::get<SheetRow>(m_value);
        inner["sheetName"] = s.sheetName;
        inner["rowRange"] = s.rowRange;
        outer["sheetRow"] = std::move(inner);
    }
    return outer;
}

SemanticAnchor SemanticAnchor::fromJson(const json::Value& value) {
    json::requireObject(value, "anchor");
    // Counting comes before reading so that an ambiguous object is refused rather than read as its
    // first match. {} counts 0 and an object with both "page" and "heading" counts 2, and both
    // throw. Keys outside these three are not counted and do no harm.
    int considered = 0;
    for (const char* key : {"page", "heading", "sheetRow"}) {
        considered += value.contains(key) ? 1 : 0;
    }
    if (considered != 1) {
        throw JsonError(JsonError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
    }
    if (value.contains("page")) {
        const json::Value& inner = json::requireObject(value["page"], "page");
        Page page{json::requireInt64(inner, "pageNumber"), std::nullopt};
        // The rectangle may be missing, but one that is there must decode in full, or the whole
        // anchor fails.
        if (const json::Value* box = json::optionalMember(inner, "boundingBox")) {
            page.boundingBox = NormalizedRect::fromJson(*box);
        }
        return SemanticAnchor(page);
    }
    if (value.contains("heading")) {
        const json::Value& inner = json::requireObject(value["heading"], "heading");
        return heading(json::requireString(inner, "title"));
    }
    // The count was exactly one and the other two keys are ruled out, so "sheetRow" is known to be
    // present and needs no test.
    const json::Value& inner = json::requireObject(value["sheetRow"], "sheetRow");
    return sheetRow(json::requireString(inner, "sheetName"), json::requireString(inner, "rowRange"));
}

} // namespace kestrova

// Covers the four fields that == compares. SemanticAnchor::hash mixes the same fields in itself
// and does not call this, so a new field must be added in both places.
std::size_t std::hash<kestrova::SemanticAnchor::NormalizedRect>::operator()(
    const kestrova::SemanticAnchor::NormalizedRect& r) const noexcept {
    kestrova::Hasher h;
    h.combineDouble(r.x);
    h.combineDouble(r.y);
    h.combineDouble(r.width);
    h.combineDouble(r.height);
    return h.finalize();
}
