// Random documents as the editors make them: every field within its editor's
// rules, up to 16 sites of 16 channels drawn from at most 64 distinct ones
// (so sites share channels), up to 16 banks on any site or none, and every
// option in play.
#pragma once

#include "document/limits.h"
#include "document/records.h"
#include "programming/routes.h"
#include "radios/builtin.h"
#include "resources/stringtable.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace sample {

// Draws every value from one mt19937, so a given seed yields the same sequence of documents every
// time; each call to Next continues that sequence.
class RandomDocuments {
  public:
    // tones_ holds the tone strings from the string table, and each channel's CTCSS tones are
    // picked from it.
    explicit RandomDocuments(unsigned seed) : random_(seed), tones_(StringsFrom(strings::kTones)) {}

    // `full`: 16 sites of 16 channels and 16 banks.
    TBoardData Next(bool full = false) {
        TBoardData d;
        General(d.Global);
        // Each speed-dial slot is empty one time in four; otherwise it gets up to kDialString
        // characters of digits and dial punctuation.
        for (int i = 0; i < TSdData::kLocations; ++i) {
            d.SpeedDial.Number[static_cast<std::size_t>(i)].Set(
                Chance(4) ? "" : Text("0123456789()-", Below(limits::kDialString + 1)));
            d.SpeedDial.Route[static_cast<std::size_t>(i)] = Route();
        }
        const auto& radio = Chance(2) ? radios::kMobile : radios::kPortable;
        d.Product.ProductName.Set(radio.ProductName);
        d.Product.ModelNumber.Set(radio.ModelNumber);
        if (Chance(3))
            d.Product.Password.Set(Text("abcXYZ123", Below(limits::kPassword + 1)));

        // The pool holds 1 to 64 channels, and sites copy channels from it at random, so the same
        // channel often appears on several sites.
        std::vector<TRfChannel> pool(static_cast<std::size_t>(1 + Below(64)));
        for (auto& channel : pool)
            channel = Channel();
        const int sites = full ? limits::kMaxSites : Below(limits::kMaxSites + 1);
        for (int s = 0; s < sites; ++s) {
            auto site = std::make_unique<TRfSite>();
            site->SetName("Site " + std::to_string(s) + Text("ABC ", Below(8)));
            // Even outside full mode, one site in eight gets no channels, so empty sites are
            // exercised next to filled ones.
            const int channels = full        ? limits::kMaxChannelsPerSite
                                 : Chance(8) ? 0
                                             : Below(limits::kMaxChannelsPerSite + 1);
            for (int c = 0; c < channels; ++c) {
                // Each channel is a copy of a pool entry; the site owns it once it is appended.
                auto channel = std::make_unique<TRfChannel>(
                    pool[static_cast<std::size_t>(Below(static_cast<int>(pool.size())))]);
                site->Channels.Append(channel);
            }
            d.Sites.Append(site);
        }
        // Banks are made only after all sites are appended, because Bank picks its site from
        // d.Sites.
        const int banks = full ? limits::kMaxBanks : Below(limits::kMaxBanks + 1);
        for (int i = 0; i < banks; ++i) {
            auto bank = std::make_unique<TBankData>();
            Bank(*bank, d);
            d.Banks.Append(bank);
        }
        return d;
    }

  private:
    // Uniform over 0 to n-1 inclusive, so n must be at least 1; for example Below(3) gives 0, 1 or
    // 2.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // True with probability 1/oneIn; Chance(4) is true about one time in four.
    bool Chance(int oneIn) { return Below(oneIn) == 0; }
    // Picks one of the first nine entries of kRouteDigits.
    std::int32_t Route() { return kRouteDigits[static_cast<std::size_t>(Below(9))]; }

    // Each character is drawn on its own from alphabet; a length of 0 gives an empty string.
    std::string Text(std::string_view alphabet, std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[static_cast<std::size_t>(Below(static_cast<int>(alphabet.size())))];
        return text;
    }
    std::string Digits(std::size_t length) { return Text("0123456789", length); }

    void General(TGlobalData& g) {
        g.EsnText.Set(Text(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@[_", Below(limits::kEsn + 1)));
        g.VerifyEsn = Below(2);
        g.ConventionalOperation = Below(2);
        g.ClearChannelAlert = Below(2);
        g.DisableRadioKill = Below(2);
        g.BusyDetectCtcss = Below(2);
        // Carrier is set to the opposite of CTCSS so that exactly one busy-detect option is on, as
        // with a pair of radio buttons; the external-microphone pair below works the same way.
        g.BusyDetectCarrier = 1 - g.BusyDetectCtcss;
        g.DisableUserProgramming = Below(2);
        g.RestrictKeypadCalls = Below(2);
        g.ExtMicDelayed = Below(2);
        g.ExtMicStandard = 1 - g.ExtMicDelayed;
        g.DisableDisconnectBeep = Below(2);
    }

    // A frequency as the editor leaves it: up to 5 decimals, 9 characters.
    std::string Frequency() {
        // The integer part runs from 11 to 998. With 3 decimals and a draw of 4217, "%05d" gives
        // "04217" and its first three characters make "451.042"; the longest result is 3+1+5 = 9
        // characters.
        std::string text = std::to_string(11 + Below(988));
        if (const int decimals = Below(6); decimals > 0) {
            char fraction[8];
            std::snprintf(fraction, sizeof fraction, "%05d", Below(100000));
            text += "." + std::string(fraction, static_cast<std::size_t>(decimals));
        }
        return text;
    }

    TRfChannel Channel() {
        TRfChannel c;
        c.TxFrequency.Set(Frequency());
        c.RxFrequency.Set(Frequency());
        c.TxCtcss.Set(tones_[static_cast<std::size_t>(Below(static_cast<int>(tones_.size())))]);
        c.RxCtcss.Set(tones_[static_cast<std::size_t>(Below(static_cast<int>(tones_.size())))]);
        // One draw sets exactly one of the three spacing flags.
        const int spacing = Below(3);
        c.Spacing12k5 = spacing == 0;
        c.Spacing20k = spacing == 1;
        c.Spacing25k = spacing == 2;
        c.QLift = Below(2);
        return c;
    }

    std::string System() {
        char text[8];
        // Two digits, zero-padded, so 5 becomes "05".
        std::snprintf(text, sizeof text, "%02d", Below(limits::kMaxSystemId + 1));
        return text;
    }
    // "1234" or "05-1234", as the paging-code picture admits.
    std::string PageCode() {
        // Empty one time in four; otherwise a plain four-digit code or a system id joined to a
        // code.
        if (Chance(4))
            return "";
        return Chance(2) ? Digits(4) : System() + "-" + Digits(4);
    }
    std::string JoinCodes() {
        std::string text;
        const int entries = Below(5);
        for (int k = 0; k < entries; ++k) {
            std::string entry = Chance(2) ? Digits(4) : System() + "-" + Digits(4);
            // An entry that would push the text past kReceiveGroups ends the list, counting the
            // ';' before it: with "1234" already there, adding "05-1234" needs 4+1+7 = 12
            // characters.
            if (text.size() + entry.size() + (k > 0 ? 1 : 0) > limits::kReceiveGroups)
                break;
            text += (k > 0 ? ";" : "") + entry;
        }
        return text;
    }

    void Bank(TBankData& b, TBoardData& d) {
        b.Name.Set(Text("ABCDEFGH abcdefgh-_/1234", Below(limits::kBankName + 1)));
        b.SystemId.Set(Chance(4) ? "" : std::to_string(Below(limits::kMaxSystemId + 1)));
        b.PagingCode.Set(Digits(Below(limits::kPrimaryPagingCode + 1)));
        // One bank in five has no site even when sites exist; otherwise it points at one of
        // d.Sites, which is why the sites must exist before the banks.
        b.Site = d.Sites.Count() > 0 && !Chance(5) ? &d.Sites[Below(d.Sites.Count())] : nullptr;
        b.Scrambler = Below(5);
        b.EmergencyOverride = Below(2);
        b.PriorityOverride = Below(2);
        // As with spacing, one draw sets exactly one PTT mode; the button modes below follow the
        // same pattern.
        const int ptt = Below(3);
        b.PttGroup = ptt == 0;
        b.PttConnect = ptt == 1;
        b.PttNone = ptt == 2;
        b.PttPagingCode.Set(PageCode());
        b.PttRoute = Route();
        b.PttNumber.Set(Digits(Below(limits::kPttNumber + 1)));
        const int button = Below(3);
        b.ButtonGroup = button == 0;
        b.ButtonConnect = button == 1;
        b.ButtonNone = button == 2;
        b.ButtonPagingCode.Set(PageCode());
        b.ButtonRoute = Route();
        b.ButtonNumber.Set(Text("0123456789()-", Below(limits::kButtonNumber + 1)));
        b.ReceiveGroups.Set(JoinCodes());
        b.HornAlert = Below(2);
    }

    std::mt19937 random_;
    std::vector<std::string> tones_;
};

} // namespace sample
