/*
 * Turns skeleton JSON and an atlas into shared, ready-to-use data, and evaluates its timelines.
 * SkeletonJson fills a SkeletonData in a fixed order of version, bones, slots, skins and
 * animations, since each part looks up names or settings from those before it. Names become
 * checked indices, lengths are multiplied by the load scale, and differing key and curve spellings
 * are brought to one form, so Timeline::evaluate need not know about file versions. A reading
 * error abandons the whole object. Attachments point into the atlas, which the data retains for
 * that reason.
 */
#include "engine/skeleton/skeleton_data.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/files.h"
#include "engine/skeleton/atlas.h"

namespace twig {

// ---------------------------------------------------------------- evaluation

namespace {

// y on the cubic from (x0, y0) to (x1, y1) with control points c where its x equals t. The
// curve's x is monotone for control points inside the key interval, so halving finds it.
float bezierAt(float t, float x0, float y0, const Curve& c, float x1, float y1) {
    // Control times outside the segment would let the curve run backwards in x, and halving could
    // then settle on a wrong spot.
    float cx1 = std::clamp(c.cx1, x0, x1), cx2 = std::clamp(c.cx2, x0, x1);
    auto bez = [](float s, float p0, float p1, float p2, float p3) {
        float u = 1 - s;
        return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
    };
    float lo = 0, hi = 1;
    // Forty halvings narrow the curve parameter to about 1e-12 of its range, and the cost is the
    // same for any curve shape.
    for (int i = 0; i < 40; ++i) {
        float mid = (lo + hi) / 2;
        if (bez(mid, x0, cx1, cx2, x1) < t)
            lo = mid;
        else
            hi = mid;
    }
    // The value control points are not clamped, so an eased value may overshoot both keys.
    return bez((lo + hi) / 2, y0, c.cy1, c.cy2, y1);
}

}  // namespace

int Timeline::keyAt(float t) const {
    if (times.empty() || t < times.front()) return -1;
    // Finds the first key later than t and steps back one. Of several keys at the same time the
    // last one wins: with times 0, 1, 1, 2 and t = 1 the result is 2. This relies on times being
    // sorted, which the reader enforces.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    return int(it - times.begin()) - 1;
}

// out needs room for one float per channel. It is left untouched when false is returned, which
// means t lies before the first key or there are no keys.
bool Timeline::evaluate(float t, float* out) const {
    int i = keyAt(t);
    if (i < 0) return false;
    size_t n = size_t(channels);
    // Values are stored key by key with the channels side by side: in a two-channel timeline, key
    // 3 starts at element 6.
    const float* a = &values[size_t(i) * n];
    // From the last key on, its values are held and its curve plays no part.
    if (size_t(i) + 1 >= times.size()) {
        std::copy(a, a + n, out);
        return true;
    }
    const float* b = &values[size_t(i + 1) * n];
    float t0 = times[size_t(i)], t1 = times[size_t(i) + 1];
    // Share of the segment already passed, used by linear curves: keys at 1 and 3 with t = 1.5
    // give 0.25.
    float p = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
    for (size_t ch = 0; ch < n; ++ch) {
        // The curve stored with a key shapes the way to the next key, separately for each channel.
        const Curve& c = curves[size_t(i) * n + ch];
        switch (c.type) {
            case Curve::Stepped:
                out[ch] = a[ch];
                break;
            case Curve::Linear:
                out[ch] = a[ch] + (b[ch] - a[ch]) * p;
                break;
            case Curve::Bezier:
                out[ch] = bezierAt(t, t0, a[ch], c, t1, b[ch]);
                break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- data

SkeletonData::~SkeletonData() { safeRelease(atlas_); }

const BoneData* SkeletonData::findBone(const std::string& name) const {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

// Returns -1 for an unknown name. The reader also calls this while the list is still growing, so
// that it sees just the bones read so far.
int SkeletonData::findBoneIndex(const std::string& name) const {
    for (auto& b : bones_)
        if (b.name == name) return b.index;
    return -1;
}

const SlotData* SkeletonData::findSlot(const std::string& name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &slots_[size_t(i)];
}

int SkeletonData::findSlotIndex(const std::string& name) const {
    for (auto& s : slots_)
        if (s.name == name) return s.index;
    return -1;
}

const Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (auto& a : animations_)
        if (a->getName() == name) return a.get();
    return nullptr;
}

// The name is the one the skin uses, which may differ from the atlas region's name. An attachment
// type the reader passes over is not stored, so it gives nullptr here as well.
const RegionAttachment* SkeletonData::findAttachment(int slot, const std::string& name) const {
    if (slot < 0 || size_t(slot) >= attachments_.size()) return nullptr;
    auto& m = attachments_[size_t(slot)];
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- reader

using JValue = rapidjson::Value;

// Reads one JSON text into the SkeletonData it is given. Each reader returns false on the first
// problem with the reason in error, and the target is then half filled and has to be thrown away.
class SkeletonJson {
public:
    SkeletonJson(SkeletonData& d, float scale) : d_(d), scale_(scale) {}
    bool read(const std::string& text);
    std::string error;

private:
    SkeletonData& d_;
    float scale_;
    // First number of the file's version, 3 when the file gives none. It selects the rotation
    // key's name, the meaning of curve lists and whether rotations are unwrapped.
    int major_ = 3;

    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }
    // Typed member reads: absent gives the default, a member of the wrong type is an error.
    bool num(const JValue& o, const char* key, float def, float& out);
    bool str(const JValue& o, const char* key, std::string& out, bool required = false);
    bool color(const JValue& o, const char* key, RgbaF& out);
    bool readBones(const JValue& arr);
    bool readSlots(const JValue& arr);
    bool readSkins(const JValue& skins);
    bool readSkinAttachments(const JValue& attachments);
    bool readRegion(int slot, const std::string& name, const JValue& o);
    bool readAnimation(const std::string& name, const JValue& o);
    bool readKeys(const JValue& keys, Timeline& tl, const char* const* valueNames, const float* defaults,
                  bool isColor, bool scaled);
    bool readCurve(const JValue& key, Timeline& tl, size_t keyIndex,
                   std::vector<std::vector<float>>& normalized);
};

bool SkeletonJson::num(const JValue& o, const char* key, float def, float& out) {
    auto it = o.FindMember(key);
    if (it == o.MemberEnd()) {
        out = def;
        return true;
    }
    if (!it->value.IsNumber()) return fail(std::string("\"") + key + "\" is not a number");
    // Checked as a double before narrowing, so a huge number is refused instead of becoming
    // infinity in a float. An explicit null counts as a wrong type here, unlike in str.
    double v = it->value.GetDouble();
    if (!std::isfinite(v) || std::fabs(v) > 1e7) return fail(std::string("\"") + key + "\" is out of range");
    out = float(v);
    return true;
}

bool SkeletonJson::str(const JValue& o, const char* key, std::string& out, bool required) {
    auto it = o.FindMember(key);
    // An absent or null member leaves out as it was, so callers put their default there
    // beforehand.
    if (it == o.MemberEnd() || it->value.IsNull()) {
        if (required) return fail(std::string("\"") + key + "\" is missing");
        return true;
    }
    if (!it->value.IsString()) return fail(std::string("\"") + key + "\" is not text");
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

namespace {
bool parseHexColor(const std::string& s, RgbaF& out) {
    if (s.size() != 8 && s.size() != 6) return false;
    // Six digits leave alpha at 1. For example "ff8000" gives 1, 128/255 = 0.502, 0 and 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        char buf[3] = {s[2 * i], s[2 * i + 1], 0};
        char* end = nullptr;
        long v = std::strtol(buf, &end, 16);
        // strtol skips blanks and accepts a sign, so " f" or "+f" would pass as a number; testing
        // the first character shuts them out. The end check catches a bad second character.
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(buf[0]))) return false;
        c[i] = float(v) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}
}  // namespace

bool SkeletonJson::color(const JValue& o, const char* key, RgbaF& out) {
    std::string s;
    if (!str(o, key, s)) return false;
    // An absent or empty colour keeps the value out already holds.
    if (s.empty()) return true;
    if (!parseHexColor(s, out)) return fail("bad colour \"" + s + "\"");
    return true;
}

bool SkeletonJson::read(const std::string& text) {
    rapidjson::Document doc;
    // Iterative parsing: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError())
        return fail(std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                    rapidjson::GetParseError_En(doc.GetParseError()));
    if (!doc.IsObject()) return fail("the top level is not an object");

    auto sk = doc.FindMember("skeleton");
    // A missing header is accepted: the size stays as it was and the file is read by the version 3
    // rules.
    if (sk != doc.MemberEnd() && sk->value.IsObject()) {
        if (!str(sk->value, "spine", d_.version_)) return false;
        // "4.1.20" gives 4. A version that does not begin with a digit leaves the default.
        if (!d_.version_.empty() && std::isdigit(static_cast<unsigned char>(d_.version_[0])))
            major_ = std::atoi(d_.version_.c_str());
        if (!num(sk->value, "width", 0, d_.width_) || !num(sk->value, "height", 0, d_.height_)) return false;
        d_.width_ *= scale_;
        d_.height_ *= scale_;
    }

    auto bones = doc.FindMember("bones");
    if (bones == doc.MemberEnd() || !bones->value.IsArray() || bones->value.Empty()) return fail("no bones");
    if (!readBones(bones->value)) return false;

    auto slots = doc.FindMember("slots");
    if (slots != doc.MemberEnd()) {
        if (!slots->value.IsArray()) return fail("\"slots\" is not a list");
        if (!readSlots(slots->value)) return false;
    }
    // One table per slot, even for slots without attachments. Must follow the slots and come
    // before the skins, which store into it by slot index.
    d_.attachments_.resize(d_.slots_.size());

    auto skins = doc.FindMember("skins");
    if (skins != doc.MemberEnd() && !readSkins(skins->value)) return false;

    // Comes last, because timelines are tied to bones and slots by index.
    auto anims = doc.FindMember("animations");
    if (anims != doc.MemberEnd()) {
        if (!anims->value.IsObject()) return fail("\"animations\" is not an object");
        for (auto& m : anims->value.GetObject()) {
            if (!m.value.IsObject()) return fail("animation is not an object");
            if (!readAnimation(m.name.GetString(), m.value)) return false;
        }
    }
    return true;
}

bool SkeletonJson::readBones(const JValue& arr) {
    for (auto& b : arr.GetArray()) {
        if (!b.IsObject()) return fail("bone is not an object");
        BoneData bd;
        bd.index = int(d_.bones_.size());
        if (!str(b, "name", bd.name, true)) return false;
        std::string parent;
        if (!str(b, "parent", parent)) return false;
        if (!parent.empty()) {
            // Just the bones already read are searched, so a parent listed later, or a bone naming
            // itself, is an error. This gives the parents-first order that lets world transforms
            // be computed in a single pass.
            bd.parent = d_.findBoneIndex(parent);
            if (bd.parent < 0)
                return fail("bone " + bd.name + ": parent " + parent + " is not listed before it");
        } else if (!d_.bones_.empty()) {
            // The first bone is the one root; a second would be refused here.
            return fail("bone " + bd.name + " has no parent but is not the first");
        }
        if (d_.findBoneIndex(bd.name) >= 0) return fail("bone " + bd.name + " appears twice");
        if (!num(b, "length", 0, bd.length) || !num(b, "x", 0, bd.x) || !num(b, "y", 0, bd.y) ||
            !num(b, "rotation", 0, bd.rotation) || !num(b, "scaleX", 1, bd.scaleX) ||
            !num(b, "scaleY", 1, bd.scaleY) || !num(b, "shearX", 0, bd.shearX) ||
            !num(b, "shearY", 0, bd.shearY))
            return fail("bone " + bd.name + ": " + error);
        // Scale factors, angles and shears carry no length and stay as they are. A load scale of
        // 0.5 turns x 100 into 50 and leaves scaleX 1 alone.
        bd.length *= scale_;
        bd.x *= scale_;
        bd.y *= scale_;
        d_.bones_.push_back(bd);
    }
    return true;
}

bool SkeletonJson::readSlots(const JValue& arr) {
    for (auto& s : arr.GetArray()) {
        if (!s.IsObject()) return fail("slot is not an object");
        SlotData sd;
        sd.index = int(d_.slots_.size());
        std::string bone;
        if (!str(s, "name", sd.name, true) || !str(s, "bone", bone, true)) return false;
        // Resolved and checked now, because the pose code uses the index without testing it.
        sd.bone = d_.findBoneIndex(bone);
        if (sd.bone < 0) return fail("slot " + sd.name + ": unknown bone " + bone);
        if (d_.findSlotIndex(sd.name) >= 0) return fail("slot " + sd.name + " appears twice");
        // The setup attachment stays a name, as the skins have not been read yet; it is looked up
        // when a skeleton takes its setup pose.
        if (!str(s, "attachment", sd.attachment) || !color(s, "color", sd.color)) return false;
        d_.slots_.push_back(sd);
    }
    return true;
}

bool SkeletonJson::readSkins(const JValue& skins) {
    // 3.8 and 4.x: a list of {"name", "attachments"}; before: an object of skins by name.
    if (skins.IsArray()) {
        const JValue* chosen = nullptr;
        for (auto& s : skins.GetArray()) {
            if (!s.IsObject()) return fail("skin is not an object");
            auto n = s.FindMember("name");
            bool isDefault =
                n != s.MemberEnd() && n->value.IsString() && std::string(n->value.GetString()) == "default";
            // The first skin stands in until one called "default" turns up, and that one ends the
            // search. Other skins are not loaded.
            if (!chosen || isDefault) chosen = &s;
            if (isDefault) break;
        }
        // An empty list is fine: the skeleton simply has no attachments.
        if (!chosen) return true;
        auto att = chosen->FindMember("attachments");
        if (att == chosen->MemberEnd()) return true;
        return readSkinAttachments(att->value);
    }
    if (skins.IsObject()) {
        auto def = skins.FindMember("default");
        if (def == skins.MemberEnd()) {
            if (skins.MemberCount() == 0) return true;
            // Without a "default" member the first skin in the object is used, as in the list
            // form.
            def = skins.MemberBegin();
        }
        return readSkinAttachments(def->value);
    }
    return fail("\"skins\" is neither a list nor an object");
}

bool SkeletonJson::readSkinAttachments(const JValue& attachments) {
    if (!attachments.IsObject()) return fail("skin attachments are not an object");
    for (auto& slotEntry : attachments.GetObject()) {
        std::string slotName = slotEntry.name.GetString();
        int slot = d_.findSlotIndex(slotName);
        // A skin for a slot that does not exist would have no table to go into.
        if (slot < 0) return fail("skin names an unknown slot " + slotName);
        if (!slotEntry.value.IsObject())
            return fail("attachments of slot " + slotName + " are not an object");
        for (auto& a : slotEntry.value.GetObject()) {
            if (!a.value.IsObject())
                return fail("attachment " + std::string(a.name.GetString()) + " is not an object");
            if (!readRegion(slot, a.name.GetString(), a.value)) return false;
        }
    }
    return true;
}

// Builds one drawable picture: reads its placement, finds its atlas region, then works out the
// four corners and their texture coordinates once, so that neither has to be derived again for
// every frame.
bool SkeletonJson::readRegion(int slot, const std::string& name, const JValue& o) {
    std::string type = "region";
    if (!str(o, "type", type)) return false;
    if (type != "region") return true;  // meshes, boxes, paths...: not drawn here
    auto ra = std::make_unique<RegionAttachment>();
    ra->name = name;
    // The attachment's own name doubles as the region name unless "path" gives another.
    ra->path = name;
    if (!str(o, "path", ra->path) || !num(o, "x", 0, ra->x) || !num(o, "y", 0, ra->y) ||
        !num(o, "rotation", 0, ra->rotation) || !num(o, "scaleX", 1, ra->scaleX) ||
        !num(o, "scaleY", 1, ra->scaleY) || !num(o, "width", 32, ra->width) ||
        !num(o, "height", 32, ra->height) || !color(o, "color", ra->color))
        return fail("attachment " + name + ": " + error);
    ra->x *= scale_;
    ra->y *= scale_;
    ra->width *= scale_;
    ra->height *= scale_;
    // Looked up by path, not by name, so two attachments can share one region. A missing region
    // fails the load here instead of leaving a gap at drawing time.
    const AtlasRegion* r = d_.atlas_ ? d_.atlas_->findRegion(ra->path) : nullptr;
    if (!r) return fail("region " + ra->path + " is not in the atlas");
    ra->region = r;

    // The packed pixels' rectangle inside the attachment's full size, centred on (0, 0).
    float ow = float(r->originalWidth > 0 ? r->originalWidth : r->width);
    float oh = float(r->originalHeight > 0 ? r->originalHeight : r->height);
    // Attachment units per original pixel. Take a width of 60 for a picture 120 wide before
    // stripping, offsetX 10 and 100 packed pixels: sx is 0.5, left is -30 + 5 = -25 and right is
    // -25 + 50 = 25. The quad covers the packed pixels while the stripped margin still counts for
    // centring.
    float sx = ra->width / ow, sy = ra->height / oh;
    float left = -ra->width / 2 + r->offsetX * sx, bottom = -ra->height / 2 + r->offsetY * sy;
    float right = left + r->width * sx, top = bottom + r->height * sy;
    float rad = ra->rotation * float(M_PI) / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Bottom left, bottom right, top left, top right; the texture coordinates below must keep this
    // order.
    Vec2 local[4] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
    for (int i = 0; i < 4; ++i) {
        // Scaled first, then turned about the attachment's centre, then moved by x and y. Another
        // order would skew the picture or swing it around the wrong point.
        float px = local[i].x * ra->scaleX, py = local[i].y * ra->scaleY;
        ra->corners[i] = Vec2(ra->x + cs * px - sn * py, ra->y + sn * px + cs * py);
    }
    // Picture corners BL, BR, TL, TR; v grows downwards in the page.
    if (!r->rotate) {
        float uu[4] = {r->u, r->u2, r->u, r->u2}, vv[4] = {r->v2, r->v2, r->v, r->v};
        std::copy(uu, uu + 4, ra->u);
        std::copy(vv, vv + 4, ra->v);
    } else {
        // Turned a quarter counter-clockwise: the picture's top edge runs up the page's left side.
        float uu[4] = {r->u2, r->u2, r->u, r->u}, vv[4] = {r->v2, r->v, r->v2, r->v};
        // The top left corner gets (u, v2) and the top right (u, v), so drawing turns the picture
        // upright again. The corners stay the same as for an unturned region, because width and
        // height are upright sizes.
        std::copy(uu, uu + 4, ra->u);
        std::copy(vv, vv + 4, ra->v);
    }
    // A repeated name in the same slot replaces the earlier attachment.
    d_.attachments_[size_t(slot)][name] = std::move(ra);
    return true;
}

// Reads how key k leads to the next key. Curves given as shares of the segment are parked in
// normalized, since the next key's time and value are not known yet; curves in absolute numbers go
// straight into the timeline.
bool SkeletonJson::readCurve(const JValue& key, Timeline& tl, size_t k,
                             std::vector<std::vector<float>>& normalized) {
    size_t n = size_t(tl.channels);
    auto it = key.FindMember("curve");
    // No curve means linear: the preset Curve is left as it is, just as for the name "linear".
    if (it == key.MemberEnd()) return true;
    const JValue& c = it->value;
    Curve* out = &tl.curves[k * n];
    if (c.IsString()) {
        std::string s = c.GetString();
        if (s == "stepped")
            for (size_t ch = 0; ch < n; ++ch) out[ch].type = Curve::Stepped;
        else if (s != "linear")
            return fail("unknown curve \"" + s + "\"");
        return true;
    }
    // Curve numbers are held to the range of every other number: 1e39 would turn the eased
    // values (a colour, a bone) into NaN.
    auto curveNumber = [this](const JValue& x, float& to) {
        if (!x.IsNumber()) return fail("curve holds a non-number");
        double d = x.GetDouble();
        if (!std::isfinite(d) || std::fabs(d) > 1e7) return fail("curve is out of range");
        to = float(d);
        return true;
    };
    if (c.IsNumber()) {  // 3.8: curve, c2, c3, c4 between 0 and 1
        float c1, c2, c3, c4;
        // The three companions may be left out; 0, 1 and 1 are then used, which puts the second
        // control point on the segment's end.
        if (!curveNumber(c, c1) || !num(key, "c2", 0, c2) || !num(key, "c3", 1, c3) || !num(key, "c4", 1, c4))
            return false;
        normalized[k] = {c1, c2, c3, c4};
        return true;
    }
    if (c.IsArray()) {
        std::vector<float> v;
        for (auto& x : c.GetArray()) {
            float f;
            if (!curveNumber(x, f)) return false;
            v.push_back(f);
        }
        if (major_ < 4) {
            if (v.size() != 4) return fail("curve needs four numbers");
            // One set of four shares serves all channels of the key.
            normalized[k] = v;
            return true;
        }
        // From version 4 on each channel has its own time, value, time, value. A two-channel
        // translate key therefore needs eight numbers, and the second channel begins at v[4].
        if (v.size() != 4 * n) return fail("curve needs four numbers per channel");
        for (size_t ch = 0; ch < n; ++ch) {
            out[ch].type = Curve::Bezier;
            out[ch].cx1 = v[ch * 4];
            // Translation values were multiplied by the load scale, so their control values must
            // be too, or the curve would aim far from its keys. The control times are seconds and
            // stay unscaled.
            out[ch].cy1 = v[ch * 4 + 1] * (tl.kind == Timeline::Translate ? scale_ : 1.0f);
            out[ch].cx2 = v[ch * 4 + 2];
            out[ch].cy2 = v[ch * 4 + 3] * (tl.kind == Timeline::Translate ? scale_ : 1.0f);
        }
        return true;
    }
    return fail("curve is neither a name, a number nor a list");
}

// Fills times, values and curves for one timeline. tl.kind, channels and firstChannel must be set
// before the call, since they decide how many values a key holds and how its curve is read.
// defaults may be null for colours, which do not use it.
bool SkeletonJson::readKeys(const JValue& keys, Timeline& tl, const char* const* valueNames,
                            const float* defaults, bool isColor, bool scaled) {
    if (!keys.IsArray()) return fail("timeline is not a list of keys");
    size_t n = size_t(tl.channels);
    size_t count = keys.Size();
    tl.times.reserve(count);
    tl.values.reserve(count * n);
    // Full size from the start, because readCurve writes by index while times and values grow key
    // by key.
    tl.curves.assign(count * n, Curve());
    // An entry left empty means that key has no curve waiting to be converted.
    std::vector<std::vector<float>> normalized(count);
    size_t k = 0;
    for (auto& key : keys.GetArray()) {
        if (!key.IsObject()) return fail("key is not an object");
        float t;
        if (!num(key, "time", 0, t)) return false;
        if (t < 0) return fail("key time is negative");
        // Equal times are allowed and make a sudden jump. Going backwards is not, because keyAt
        // searches by halving.
        if (!tl.times.empty() && t < tl.times.back()) return fail("key times go backwards");
        tl.times.push_back(t);
        if (isColor) {
            std::string s;
            if (!str(key, valueNames[0], s, true)) return false;
            RgbaF col;
            if (!parseHexColor(s, col)) return fail("bad colour \"" + s + "\"");
            // Takes as many channels as the timeline has, starting at its first: "rgb" stores
            // three and drops alpha, so the slot keeps the alpha it has.
            float all[4] = {col.r, col.g, col.b, col.a};
            // "alpha" keys hold a number, the others a colour.
            for (size_t ch = 0; ch < n; ++ch) tl.values.push_back(all[size_t(tl.firstChannel) + ch]);
        } else {
            for (size_t ch = 0; ch < n; ++ch) {
                float v;
                // A value left out means no change from the setup pose, which is 0 for angles,
                // offsets and shears and 1 for scales.
                if (!num(key, valueNames[ch], defaults[ch], v)) return false;
                tl.values.push_back(scaled ? v * scale_ : v);
            }
        }
        if (!readCurve(key, tl, k, normalized)) return false;
        ++k;
    }
    // 3.x rotations take the short way between keys: unwrap them once so plain interpolation does.
    if (tl.kind == Timeline::Rotate && major_ < 4) {
        for (size_t i = 1; i < count; ++i) {
            float d = tl.values[i] - tl.values[i - 1];
            // Keys at 350 and 10 differ by -340; rounding takes out one full turn and leaves +20,
            // so the second key becomes 370 and the bone turns 20 degrees on. Each key builds on
            // the one already unwrapped. This must come before the curves are converted, as their
            // control values are derived from these.
            d -= 360.0f * std::round(d / 360.0f);
            tl.values[i] = tl.values[i - 1] + d;
        }
    }
    // Curves between 0 and 1 become absolute now that both ends of each segment are known.
    for (size_t i = 0; i + 1 < count; ++i) {
        // The last key is left out of the loop because it has no segment after it.
        if (normalized[i].empty()) continue;
        auto& c = normalized[i];
        float t0 = tl.times[i], t1 = tl.times[i + 1];
        for (size_t ch = 0; ch < n; ++ch) {
            float v0 = tl.values[i * n + ch], v1 = tl.values[(i + 1) * n + ch];
            Curve& out = tl.curves[i * n + ch];
            out.type = Curve::Bezier;
            // Shares become seconds and values: between times 1 and 3 a share of 0.25 is 1.5, and
            // between values 10 and 20 a share of 0.5 is 15. Values already carry the load scale,
            // so no further scaling is needed.
            out.cx1 = t0 + c[0] * (t1 - t0);
            out.cy1 = v0 + c[1] * (v1 - v0);
            out.cx2 = t0 + c[2] * (t1 - t0);
            out.cy2 = v0 + c[3] * (v1 - v0);
        }
    }
    return true;
}

// Collects the slot timelines and then the bone timelines of one animation. Unknown slots and
// bones are errors, because applying uses the target index unchecked, while unknown kinds of
// timeline are passed over.
bool SkeletonJson::readAnimation(const std::string& name, const JValue& o) {
    auto anim = std::make_unique<Animation>();
    anim->name_ = name;
    auto slots = o.FindMember("slots");
    if (slots != o.MemberEnd()) {
        if (!slots->value.IsObject()) return fail("animation " + name + ": \"slots\" is not an object");
        for (auto& s : slots->value.GetObject()) {
            int slot = d_.findSlotIndex(s.name.GetString());
            if (slot < 0) return fail("animation " + name + " keys an unknown slot " + s.name.GetString());
            if (!s.value.IsObject()) return fail("animation " + name + ": slot timelines are not an object");
            for (auto& t : s.value.GetObject()) {
                std::string kind = t.name.GetString();
                Timeline tl;
                tl.target = slot;
                if (kind == "attachment") {
                    tl.kind = Timeline::Attachment;
                    if (!t.value.IsArray()) return fail("attachment timeline is not a list");
                    for (auto& key : t.value.GetArray()) {
                        if (!key.IsObject()) return fail("key is not an object");
                        float time;
                        std::string att;
                        // A key without a name stores "", which hides the slot from that time on.
                        if (!num(key, "time", 0, time) || !str(key, "name", att)) return false;
                        if (!tl.times.empty() && time < tl.times.back())
                            return fail("key times go backwards");
                        tl.times.push_back(time);
                        // Kept in step with times, so that a key index from keyAt also picks the
                        // name.
                        tl.names.push_back(att);
                    }
                } else {
                    tl.kind = Timeline::Color;
                    static const char* const colorKey[] = {"color"};
                    static const char* const alphaKey[] = {"value"};
                    static const float one[] = {1};
                    if (kind == "color" || kind == "rgba") {
                        tl.channels = 4;
                        if (!readKeys(t.value, tl, colorKey, nullptr, true, false)) return false;
                    } else if (kind == "rgb") {
                        tl.channels = 3;
                        if (!readKeys(t.value, tl, colorKey, nullptr, true, false)) return false;
                    } else if (kind == "alpha") {
                        tl.channels = 1;
                        // Alpha is the fourth colour channel, so the single value lands there and
                        // the colour itself is not touched.
                        tl.firstChannel = 3;
                        if (!readKeys(t.value, tl, alphaKey, one, false, false)) return false;
                    } else {
                        continue;  // two-colour tinting and the like: not drawn here
                    }
                }
                anim->timelines_.push_back(std::move(tl));
            }
        }
    }
    auto bones = o.FindMember("bones");
    if (bones != o.MemberEnd()) {
        if (!bones->value.IsObject()) return fail("animation " + name + ": \"bones\" is not an object");
        for (auto& b : bones->value.GetObject()) {
            int bone = d_.findBoneIndex(b.name.GetString());
            if (bone < 0) return fail("animation " + name + " keys an unknown bone " + b.name.GetString());
            if (!b.value.IsObject()) return fail("animation " + name + ": bone timelines are not an object");
            for (auto& t : b.value.GetObject()) {
                std::string kind = t.name.GetString();
                Timeline tl;
                tl.target = bone;
                static const char* const xy[] = {"x", "y"};
                static const char* const angle3[] = {"angle"};
                static const char* const value[] = {"value"};
                static const float zeros[] = {0, 0};
                static const float ones[] = {1, 1};
                const char* const* names = xy;
                const float* defs = zeros;
                bool scaled = false;
                if (kind == "rotate") {
                    tl.kind = Timeline::Rotate;
                    // Rotation keys hold "angle" before version 4 and "value" from then on.
                    names = major_ < 4 ? angle3 : value;
                } else if (kind == "translate" || kind == "translatex" || kind == "translatey") {
                    tl.kind = Timeline::Translate;
                    // Translation is the one bone timeline measured in lengths, so it alone
                    // follows the load scale.
                    scaled = true;
                } else if (kind == "scale" || kind == "scalex" || kind == "scaley") {
                    tl.kind = Timeline::Scale;
                    // Scale keys multiply, so a missing value has to be 1; a 0 would shrink the
                    // bone to nothing.
                    defs = ones;
                } else if (kind == "shear" || kind == "shearx" || kind == "sheary") {
                    tl.kind = Timeline::Shear;
                } else {
                    continue;  // unknown bone timeline: left alone
                }
                if (tl.kind != Timeline::Rotate) {
                    // The last letter tells a single-axis timeline from a full one: "scalex" ends
                    // in x, while "translate", "scale" and "shear" end in neither x nor y. A
                    // single-axis key stores its number under "value", whichever axis it drives.
                    char last = kind.back();
                    if (last == 'x' || last == 'y') {
                        tl.channels = 1;
                        tl.firstChannel = last == 'x' ? 0 : 1;
                        names = value;
                    } else {
                        tl.channels = 2;
                    }
                }
                if (!readKeys(t.value, tl, names, defs, false, scaled)) return false;
                anim->timelines_.push_back(std::move(tl));
            }
        }
    }
    // The animation lasts until its latest key on any kept timeline. One whose keys all lie at 0
    // has duration 0 and acts as a still pose.
    for (auto& tl : anim->timelines_)
        if (!tl.times.empty()) anim->duration_ = std::max(anim->duration_, tl.times.back());
    d_.animations_.push_back(std::move(anim));
    return true;
}

// ---------------------------------------------------------------- creation

SkeletonData* SkeletonData::createFromJSON(const std::string& json, Atlas* atlas, float scale,
                                           std::string* error) {
    auto* d = new SkeletonData();
    // Retained before reading, because each attachment keeps a plain pointer to a region inside
    // the atlas.
    d->atlas_ = retained(atlas);
    // A scale of zero or less is taken as 1.
    SkeletonJson reader(*d, scale > 0 ? scale : 1);
    if (!reader.read(json)) {
        if (error) *error = reader.error;
        // Drops the half-read data and, through its destructor, the hold on the atlas.
        delete d;
        return nullptr;
    }
    return d;
}

SkeletonData* SkeletonData::createFromFiles(const std::string& jsonFile, const std::string& atlasFile,
                                            float scale, std::string* error) {
    std::string why;
    // The atlas has to come first, since region attachments are matched against it during reading.
    Atlas* atlas = Atlas::createFromFile(atlasFile, &why);
    if (!atlas) {
        if (error) *error = why;
        return nullptr;
    }
    auto text = Files::getInstance().readFile(jsonFile);
    if (!text) {
        if (error) *error = "skeleton file not found: " + jsonFile;
        return nullptr;
    }
    SkeletonData* d = createFromJSON(*text, atlas, scale, &why);
    // Puts the file name in front, as the reader's own messages do not know which file they came
    // from.
    if (!d && error) *error = jsonFile + ": " + why;
    return d;
}

}  // namespace twig
