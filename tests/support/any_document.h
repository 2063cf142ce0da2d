// Random documents as the file format holds them, not only as the editors
// make them: any bytes in every text up to what its record holds, flags and
// radio buttons in any pattern (none or several of a group set), routes and
// secure-speech lines of any number the file keeps, and lists up to their
// capacity of 17. Saved and loaded again, each is a document that loads.
#pragma once

#include "document/records.h"

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace sample {

class AnyDocuments {
  public:
    explicit AnyDocuments(unsigned seed) : random_(seed) {}

    TBoardData Next() {
        TBoardData d;
        Text(d.Global.EsnText);
        for (std::int32_t* flag :
             {&d.Global.VerifyEsn, &d.Global.ConventionalOperation, &d.Global.ClearChannelAlert,
              &d.Global.DisableRadioKill, &d.Global.BusyDetectCtcss, &d.Global.BusyDetectCarrier,
              &d.Global.DisableUserProgramming, &d.Global.RestrictKeypadCalls,
              &d.Global.ExtMicDelayed, &d.Global.ExtMicStandard, &d.Global.DisableDisconnectBeep})
            *flag = Below(2);
        for (int i = 0; i < TSdData::kLocations; ++i) {
            Text(d.SpeedDial.Number[static_cast<std::size_t>(i)]);
            d.SpeedDial.Route[static_cast<std::size_t>(i)] =
                Below(4) == 0 ? Below(65536) : Below(10);
        }
        Text(d.Product.Password);
        Text(d.Product.ProductName);
        Text(d.Product.ModelNumber);
        const int sites = Below(TSites::kCapacity + 1);
        for (int s = 0; s < sites; ++s) {
            auto site = std::make_unique<TRfSite>();
            Text(site->Name);
            const int channels = Below(TChannels::kCapacity + 1);
            for (int c = 0; c < channels; ++c) {
                auto channel = std::make_unique<TRfChannel>();
                Text(channel->TxFrequency);
                Text(channel->TxCtcss);
                Text(channel->RxFrequency);
                Text(channel->RxCtcss);
                for (std::int32_t* flag : {&channel->Spacing12k5, &channel->Spacing20k,
                                           &channel->Spacing25k, &channel->QLift})
                    *flag = Below(2);
                site->Channels.Append(channel);
            }
            d.Sites.Append(site);
        }
        const int banks = Below(TBanks::kCapacity + 1);
        for (int i = 0; i < banks; ++i) {
            auto bank = std::make_unique<TBankData>();
            for (auto* text : {&bank->PttPagingCode, &bank->ButtonPagingCode})
                Text(*text);
            Text(bank->Name);
            Text(bank->SystemId);
            Text(bank->PagingCode);
            Text(bank->ButtonNumber);
            Text(bank->ReceiveGroups);
            Text(bank->PttNumber);
            bank->Site =
                d.Sites.Count() > 0 && Below(5) != 0 ? &d.Sites[Below(d.Sites.Count())] : nullptr;
            bank->Scrambler = Below(3) == 0 ? AnyInt32() : Below(5);
            bank->PttRoute = Below(3) == 0 ? AnyInt32() : Below(10);
            bank->ButtonRoute = Below(3) == 0 ? AnyInt32() : Below(10);
            for (std::int32_t* flag :
                 {&bank->EmergencyOverride, &bank->PriorityOverride, &bank->PttGroup,
                  &bank->PttConnect, &bank->PttNone, &bank->ButtonGroup, &bank->ButtonConnect,
                  &bank->ButtonNone, &bank->HornAlert})
                *flag = Below(2);
            d.Banks.Append(bank);
        }
        return d;
    }

  private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::int32_t AnyInt32() {
        return std::uniform_int_distribution<std::int32_t>(
            std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max())(random_);
    }

    // Any bytes but NUL (a text ends there), up to what the text holds.
    template <std::size_t N> void Text(TText<N>& text) {
        std::string bytes(static_cast<std::size_t>(Below(static_cast<int>(N))), '\0');
        for (char& c : bytes)
            c = static_cast<char>(1 + Below(255));
        text.Set(bytes);
    }

    std::mt19937 random_;
};

} // namespace sample
