#include "exchange/documentjson.h"

#include "description/documentfields.h"
#include "document/limits.h"
#include "document/windows1252.h"
#include "programming/fieldrules.h"
#include "programming/routes.h"
#include "radiolink/tarvodll.h"
#include "resources/stringtable.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <memory>
#include <set>
#include <type_traits>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Document texts travel in JSON as UTF-8.
std::string Utf8(std::string_view text) {
    return DocumentTextToUtf8(text);
}

// A one-of field as JSON: its choice's text; a group of buttons whose set
// buttons are not exactly one, as the list of those set; a list's line that
// is none of the list's, as its number. What a document holds comes back.
template <typename Record>
ordered_json ChoiceJson(const fields::Field<Record>& field, const Record& record) {
    const auto choices = field.Choices();
    if (field.Buttons != nullptr) {
        const std::uint32_t set = field.Buttons(record);
        if (std::popcount(set) != 1) {
            ordered_json listed = ordered_json::array();
            for (std::size_t i = 0; i < choices.size(); ++i)
                if ((set >> i) & 1u)
                    listed.push_back(choices[i]);
            return listed;
        }
    }
    const std::int32_t value = field.Value(record);
    if (field.AnyValue && (value < 0 || static_cast<std::size_t>(value) >= choices.size()))
        return value;
    return fields::ChoiceText(field, record);
}

// The described fields of a record, each under its key (and its group's).
template <typename Record>
void PutFields(ordered_json& out, const std::vector<fields::Field<Record>>& list,
               const Record& record, const TBoardData& document) {
    for (const auto& field : list) {
        ordered_json& object = field.Group != nullptr ? out[field.Group] : out;
        switch (field.Type) {
        case fields::Kind::Text:
            object[field.Key] = Utf8(field.Text(record));
            break;
        case fields::Kind::Flag:
            object[field.Key] = field.Value(record) == 1;
            break;
        case fields::Kind::OneOf:
            object[field.Key] = ChoiceJson(field, record);
            break;
        case fields::Kind::Route:
            object[field.Key] = field.Value(record);
            break;
        case fields::Kind::Site:
            if constexpr (std::is_same_v<Record, TBankData>) {
                const int site = document.Sites.Find(record.Site);
                object[field.Key] = site >= 0 ? ordered_json(site) : ordered_json(nullptr);
            }
            break;
        }
    }
}

// An integer within [least, most]; any other number, however large, is
// refused rather than wrapped into the field's type.
std::optional<std::int64_t> IntegerIn(const json& value, std::int64_t least, std::int64_t most) {
    std::int64_t number = 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(most))
            return std::nullopt;
        number = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if (number < least || number > most)
        return std::nullopt;
    return number;
}

// What a note says of a value that a document holds but the editors would
// not have made.
std::string KeptThough(const std::string& rule) {
    return "kept as it is, though the editor takes " + rule;
}

// Reads one JSON object field by field, remembering the first error with
// the path at which it arose. What a document cannot hold is an error;
// what it holds but the editors would not make (a document written by an
// older program, or by hand) is kept, with a note naming the field.
class Reader {
  public:
    std::optional<JsonError> Error;
    std::vector<JsonError> Notes;

    bool Fail(const std::string& path, const std::string& rule) {
        if (!Error)
            Error = JsonError{path.empty() ? "/" : path, rule};
        return false;
    }

    void Note(const std::string& path, const std::string& text) {
        Notes.push_back({path.empty() ? "/" : path, text});
    }

    // The object at `path`, or null after reporting. Keys outside `known`
    // are refused, so that a misspelt field is never silently ignored.
    const json* Object(const json& value, const std::string& path,
                       const std::vector<std::string>& known) {
        if (!value.is_object()) {
            Fail(path, "must be an object");
            return nullptr;
        }
        for (const auto& item : value.items())
            if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
                Fail(path + "/" + item.key(), "is not a field here");
                return nullptr;
            }
        return &value;
    }

    // A text at `key`: nothing when absent or refused (refused: reported).
    // It must be a string of characters a document holds, at most `holds`
    // of them; beyond the editor's `maxLength`, or failing `valid`, it is
    // kept with a note.
    std::optional<std::string> ReadText(const json& object, const std::string& path,
                                        const char* key, std::size_t maxLength, std::size_t holds,
                                        bool (*valid)(std::string_view), const std::string& rule) {
        const auto found = object.find(key);
        if (found == object.end())
            return std::nullopt;
        const std::string where = path + "/" + key;
        if (!found->is_string()) {
            Fail(where, "must be a string");
            return std::nullopt;
        }
        std::size_t bad = 0;
        const auto text = Utf8ToFieldText(found->get<std::string>(), &bad);
        if (!text) {
            Fail(where, "character " + std::to_string(bad + 1) +
                            " cannot be kept in a document (one byte per character, "
                            "Windows-1252)");
            return std::nullopt;
        }
        if (text->size() > holds) {
            Fail(where, "at most " + std::to_string(holds) + " characters");
            return std::nullopt;
        }
        if (text->size() > maxLength)
            Note(where, KeptThough("at most " + std::to_string(maxLength) + " characters"));
        else if (valid != nullptr && !valid(*text))
            Note(where, KeptThough(rule));
        return text;
    }

    template <std::size_t N>
    void Text(const json& object, const std::string& path, const char* key, TText<N>& target,
              std::size_t maxLength, bool (*valid)(std::string_view), const std::string& rule) {
        if (const auto text =
                ReadText(object, path, key, maxLength, TText<N>::kMaxLength, valid, rule))
            target.Set(*text);
    }

    template <typename Record>
    void DescribedText(const json& object, const std::string& path,
                       const fields::Field<Record>& field, Record& record) {
        if (const auto text = ReadText(object, path, field.Key, field.MaxLength, field.Holds,
                                       field.Valid, field.Rule))
            field.SetText(record, *text);
    }

    void Flag(const json& object, const std::string& path, const char* key, std::int32_t& target) {
        const auto found = object.find(key);
        if (found == object.end())
            return;
        if (!found->is_boolean()) {
            Fail(path + "/" + key, "must be true or false");
            return;
        }
        target = found->get<bool>() ? 1 : 0;
    }

    // A one-of field: the text of one of its choices; for a group of
    // buttons also the list of those set (none or several, kept with a
    // note); for a list's line also a number (one the list lacks, noted).
    template <typename Record>
    void Choice(const json& object, const std::string& path, const fields::Field<Record>& field,
                Record& record) {
        const auto found = object.find(field.Key);
        if (found == object.end())
            return;
        const std::string where = path + "/" + field.Key;
        const auto choices = field.Choices();
        const auto index = [&choices](const json& item) -> int {
            if (!item.is_string())
                return -1;
            const auto at = std::find(choices.begin(), choices.end(), item.get<std::string>());
            return at == choices.end() ? -1 : static_cast<int>(at - choices.begin());
        };
        std::string listed;
        for (const auto& choice : choices)
            listed += (listed.empty() ? "\"" : ", \"") + choice + "\"";
        if (const int chosen = index(*found); chosen >= 0) {
            field.SetValue(record, chosen);
            return;
        }
        if (found->is_array() && field.Buttons != nullptr) {
            std::uint32_t set = 0;
            for (const auto& item : *found) {
                const int button = index(item);
                if (button < 0 || ((set >> button) & 1u) != 0) {
                    Fail(where, "a list of buttons set, each one of " + listed + " once");
                    return;
                }
                set |= 1u << button;
            }
            field.SetButtons(record, set);
            if (std::popcount(set) != 1)
                Note(where, KeptThough("exactly one of " + listed) + "; the editor shows \"" +
                                fields::ChoiceText(field, record) + "\"");
            return;
        }
        if (field.AnyValue) {
            if (const auto number = IntegerIn(*found, INT32_MIN, INT32_MAX)) {
                field.SetValue(record, static_cast<std::int32_t>(*number));
                Note(where, KeptThough("one of " + listed));
                return;
            }
        }
        Fail(where, "must be one of " + listed);
    }

    // A route: any number the document keeps in [least, most]; one that is
    // no route digit is noted.
    void Route(const json& object, const std::string& path, const char* key, std::int32_t& target,
               std::int64_t least, std::int64_t most) {
        const auto found = object.find(key);
        if (found == object.end())
            return;
        const auto route = IntegerIn(*found, least, most);
        if (!route) {
            Fail(path + "/" + key, "must be a route digit (" + RouteDigitsInWords() +
                                       "), or a number from " + std::to_string(least) + " to " +
                                       std::to_string(most) + " as a document keeps it");
            return;
        }
        if (!IsRouteDigit(static_cast<int>(*route)))
            Note(path + "/" + key, KeptThough("a route digit: " + RouteDigitsInWords()));
        target = static_cast<std::int32_t>(*route);
    }

    // The described fields of a record in `object` (those of `group`); a
    // bank's site is read by the caller, which knows the document's sites.
    template <typename Record>
    void Fields(const json& object, const std::string& path,
                const std::vector<fields::Field<Record>>& list, Record& record,
                const char* group = nullptr) {
        for (const auto& field : list) {
            if ((field.Group == nullptr) != (group == nullptr) ||
                (group != nullptr && std::string_view(group) != field.Group))
                continue;
            switch (field.Type) {
            case fields::Kind::Text:
                DescribedText(object, path, field, record);
                break;
            case fields::Kind::Flag: {
                std::int32_t flag = field.Value(record);
                Flag(object, path, field.Key, flag);
                field.SetValue(record, flag);
                break;
            }
            case fields::Kind::OneOf:
                Choice(object, path, field, record);
                break;
            case fields::Kind::Route: {
                // A bank's routes are kept as 32-bit numbers.
                std::int32_t route = field.Value(record);
                Route(object, path, field.Key, route, INT32_MIN, INT32_MAX);
                field.SetValue(record, route);
                break;
            }
            case fields::Kind::Site:
                break;
            }
        }
    }

    // An array of at most `holds` entries; beyond the editors' `editors`,
    // kept with a note.
    const json* Array(const json& object, const std::string& path, const char* key,
                      std::size_t editors, std::size_t holds) {
        const auto found = object.find(key);
        if (found == object.end())
            return nullptr;
        if (!found->is_array()) {
            Fail(path + "/" + key, "must be an array");
            return nullptr;
        }
        if (found->size() > holds) {
            Fail(path + "/" + key, "at most " + std::to_string(holds) + " entries");
            return nullptr;
        }
        if (found->size() > editors)
            Note(path + "/" + key, KeptThough("at most " + std::to_string(editors) + " entries"));
        return &*found;
    }
};

// The keys of the described fields of a record that stand in one JSON
// object: the top-level ones with the names of the nested objects, or those
// of one nested object.
template <typename Record>
std::vector<std::string> KeysOf(const std::vector<fields::Field<Record>>& list,
                                const char* group = nullptr) {
    std::vector<std::string> keys;
    for (const auto& field : list) {
        std::string key;
        if (group == nullptr)
            key = field.Group != nullptr ? field.Group : field.Key;
        else if (field.Group != nullptr && std::string_view(group) == field.Group)
            key = field.Key;
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    return keys;
}

void ReadGeneral(Reader& r, const json& value, TGlobalData& g) {
    const std::string path = "/general";
    if (const json* o = r.Object(value, path, KeysOf(fields::GeneralFields())))
        r.Fields(*o, path, fields::GeneralFields(), g);
}

void ReadChannel(Reader& r, const json& value, const std::string& path, TRfChannel& c) {
    const json* o = r.Object(value, path, KeysOf(fields::ChannelFields()));
    if (o == nullptr)
        return;
    for (const char* key : {"receiveFrequency", "transmitFrequency"})
        if (o->find(key) == o->end())
            r.Fail(path + "/" + key, "is required");
    r.Fields(*o, path, fields::ChannelFields(), c);
}

void ReadBank(Reader& r, const json& value, const std::string& path, TBankData& b,
              TBoardData& document) {
    const auto& described = fields::BankFields();
    const json* o = r.Object(value, path, KeysOf(described));
    if (o == nullptr)
        return;
    r.Fields(*o, path, described, b);
    if (const auto site = o->find("site"); site != o->end() && !site->is_null()) {
        const auto position = IntegerIn(*site, 0, document.Sites.Count() - 1);
        if (!position)
            r.Fail(path + "/site", "null or the position of a site in /sites (from 0)");
        else
            b.Site = &document.Sites[static_cast<int>(*position)];
    }
    for (const char* group : {"ptt", "button"}) {
        const auto nested = o->find(group);
        if (nested == o->end())
            continue;
        const std::string where = path + "/" + group;
        if (const json* action = r.Object(*nested, where, KeysOf(described, group)))
            r.Fields(*action, where, described, b, group);
    }
}

// Follows the parser through the text to name the path of a repeated key,
// or of a value the parser refuses (a number beyond any number's range).
// The parser copies its callback: the copies share one record of where the
// parser is.
class PathTracker {
  public:
    struct Found {
        std::string Path;
    };

    bool operator()(int, json::parse_event_t event, json& parsed) {
        auto& frames = *frames_;
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            frames.push_back({event == json::parse_event_t::object_start, {}, {}, 0});
            break;
        case json::parse_event_t::key: {
            Frame& top = frames.back();
            top.key = parsed.get<std::string>();
            if (!top.keys.insert(top.key).second)
                throw Found{Path()};
            break;
        }
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            frames.pop_back();
            ElementDone();
            break;
        case json::parse_event_t::value:
            ElementDone();
            break;
        }
        return true;
    }

    // The path of the element being read.
    std::string Path() const {
        std::string path;
        for (const Frame& frame : *frames_)
            path += "/" + (frame.object ? frame.key : std::to_string(frame.index));
        return path.empty() ? "/" : path;
    }

  private:
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;
        std::size_t index;
    };

    void ElementDone() {
        if (!frames_->empty() && !frames_->back().object)
            ++frames_->back().index;
    }

    std::shared_ptr<std::vector<Frame>> frames_ = std::make_shared<std::vector<Frame>>();
};

} // namespace

std::optional<json> ParseDocumentJson(std::string_view text, JsonError& error) {
    const PathTracker tracker;
    try {
        return json::parse(text, tracker);
    } catch (const PathTracker::Found& found) {
        error = {found.Path, "is given more than once"};
    } catch (const json::parse_error& e) {
        error = {"/", std::string("not valid JSON: ") + e.what()};
    } catch (const json::out_of_range&) {
        // The only value the parser refuses beyond its syntax: a number no
        // number type holds (1e400), which no field takes either.
        error = {tracker.Path(), "a number beyond the range of any field"};
    }
    return std::nullopt;
}

ordered_json DocumentToJson(const TBoardData& document) {
    ordered_json out;
    PutFields(out["product"], fields::ProductFields(), document.Product, document);
    PutFields(out["general"], fields::GeneralFields(), document.Global, document);
    out["speedDial"] = ordered_json::array();
    for (int i = 0; i < TSdData::kLocations; ++i)
        out["speedDial"].push_back({{"number", Utf8(document.SpeedDial.Number[i].View())},
                                    {"route", document.SpeedDial.Route[i]}});
    out["sites"] = ordered_json::array();
    for (const auto& site : document.Sites) {
        ordered_json channels = ordered_json::array();
        for (const auto& channel : site->Channels)
            PutFields(channels.emplace_back(), fields::ChannelFields(), *channel, document);
        out["sites"].push_back({{"name", Utf8(site->Name.View())}, {"channels", channels}});
    }
    out["banks"] = ordered_json::array();
    for (const auto& bank : document.Banks)
        PutFields(out["banks"].emplace_back(), fields::BankFields(), *bank, document);
    return out;
}

std::optional<JsonError> DocumentFromJson(const json& value, TBoardData& document,
                                          std::vector<JsonError>* notes) {
    Reader r;
    auto built = std::make_unique<TBoardData>();
    const json* root = r.Object(value, "", {"product", "general", "speedDial", "sites", "banks"});
    if (root == nullptr)
        return r.Error;

    if (const auto product = root->find("product"); product != root->end()) {
        if (const json* o = r.Object(*product, "/product", KeysOf(fields::ProductFields()))) {
            r.Fields(*o, "/product", fields::ProductFields(), built->Product);
            if (!r.Error &&
                TarvoDllInit(built->Product.ProductName.c_str(), built->Product.ModelNumber.c_str(),
                             limits::kPacketSize, limits::kPacketSize) != 0)
                r.Note("/product",
                       "kept as it is, though the product name and model number are not a "
                       "supported radio: the document cannot be programmed as it is");
        }
    }
    if (const auto general = root->find("general"); general != root->end())
        ReadGeneral(r, *general, built->Global);

    if (const json* dials =
            r.Array(*root, "", "speedDial", TSdData::kLocations, TSdData::kLocations)) {
        for (std::size_t i = 0; i < dials->size(); ++i) {
            const std::string path = "/speedDial/" + std::to_string(i);
            if (const json* o = r.Object((*dials)[i], path, {"number", "route"})) {
                r.Text(*o, path, "number", built->SpeedDial.Number[i], limits::kDialString,
                       IsDialString, "digits, parentheses and hyphens");
                // A speed dial's route is kept as a 16-bit number.
                r.Route(*o, path, "route", built->SpeedDial.Route[i], 0, UINT16_MAX);
            }
        }
    }
    if (const json* sites = r.Array(*root, "", "sites", limits::kMaxSites, TSites::kCapacity)) {
        for (std::size_t s = 0; s < sites->size() && !r.Error; ++s) {
            const std::string path = "/sites/" + std::to_string(s);
            const json* o = r.Object((*sites)[s], path, {"name", "channels"});
            if (o == nullptr)
                break;
            auto site = std::make_unique<TRfSite>();
            r.Text(
                *o, path, "name", site->Name, limits::kSiteName,
                [](std::string_view t) { return !t.empty(); },
                "a name of 1 to " + std::to_string(limits::kSiteName) + " characters");
            if (o->find("name") == o->end())
                r.Fail(path + "/name", "is required");
            if (const json* channels = r.Array(*o, path, "channels", limits::kMaxChannelsPerSite,
                                               TChannels::kCapacity)) {
                for (std::size_t c = 0; c < channels->size() && !r.Error; ++c) {
                    auto channel = std::make_unique<TRfChannel>();
                    ReadChannel(r, (*channels)[c], path + "/channels/" + std::to_string(c),
                                *channel);
                    site->Channels.Append(channel);
                }
            }
            built->Sites.Append(site);
        }
    }
    if (const json* banks = r.Array(*root, "", "banks", limits::kMaxBanks, TBanks::kCapacity)) {
        for (std::size_t b = 0; b < banks->size() && !r.Error; ++b) {
            auto bank = std::make_unique<TBankData>();
            ReadBank(r, (*banks)[b], "/banks/" + std::to_string(b), *bank, *built);
            built->Banks.Append(bank);
        }
    }
    if (r.Error)
        return r.Error;
    document = *built;
    if (notes != nullptr)
        *notes = std::move(r.Notes);
    return std::nullopt;
}
