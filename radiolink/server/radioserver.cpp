/*
 * Serves IRadioLink in-process: Open builds a backend for a port through MakeBackend and opens it,
 * and Send and Transact check the caller's buffer, write the link check into its last byte, trace
 * the frame and hand it to the backend. Send or Transact without a successful Open returns
 * PortConfig. A static Registrar registers the class factory when the library loads and revokes it
 * when it unloads. The factory makes RadioLinkServer objects, each of which starts with one
 * reference and deletes itself when the count reaches zero.
 */
#include "radiolink/server/radioserver.h"

#include "radiolink/frame.h"
#include "radiolink/radiolink.h"
#include "radiolink/server/backend.h"
#include "radiolink/sim/simbackend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace radioserver {

namespace {

// Writes a frame to standard error when TARVO_TRACE is set.
void Trace(const std::string& port, const char* direction, const std::uint8_t* bytes,
           std::size_t count) {
    // The environment is read once, on the first call, and kept for the life of the process.
    static const bool enabled = std::getenv("TARVO_TRACE") != nullptr;
    if (!enabled)
        return;
    std::string line = port + " " + direction;
    char hex[4];
    for (std::size_t i = 0; i < count; ++i) {
        // Each byte adds " XX"; four characters hold the space, two digits and the terminating
        // NUL.
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        line += hex;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Used must be at least 1 because Prepare overwrites the last used byte with the link check.
bool ValidBuffer(const TLinkBuffer* buffer) {
    return buffer != nullptr && buffer->Data != nullptr && buffer->Used >= 1 &&
           buffer->Used <= kLinkBufferSize && buffer->Capacity >= buffer->Used;
}

class RadioLinkServer final : public IRadioLink {
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IRadioLink) {
            *object = static_cast<IRadioLink*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The decrement is atomic, so only the one call that reaches zero deletes the object.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT Open(const char* portName, std::int32_t) override {
        // Any earlier backend is closed first, so a failed Open leaves no port open.
        Close();
        port_ = portName != nullptr ? portName : "";
        std::uint32_t failure = 0;
        backend_ = MakeBackend(port_, failure);
        if (!backend_)
            return AsHresult(failure);
        if (const auto result = backend_->Open(); result != 0) {
            // Dropping the backend makes later Send and Transact calls return PortConfig.
            backend_.reset();
            return AsHresult(result);
        }
        return S_OK;
    }

    HRESULT Close() override {
        if (backend_) {
            backend_->Close();
            backend_.reset();
        }
        return S_OK;
    }

    HRESULT Send(TLinkBuffer* request) override {
        if (!ValidBuffer(request))
            return E_INVALIDARG;
        if (!backend_)
            return AsHresult(ServerResult::PortConfig);
        const auto frame = Prepare(*request);
        Trace(port_, "->", frame.data(), frame.size());
        return AsHresult(backend_->Send(frame));
    }

    HRESULT Transact(TLinkBuffer* request, TLinkBuffer* reply) override {
        // The reply must hold a full kLinkBufferSize, since the backend may write that many bytes.
        if (!ValidBuffer(request) || reply == nullptr || reply->Data == nullptr ||
            reply->Capacity < kLinkBufferSize)
            return E_INVALIDARG;
        if (!backend_)
            return AsHresult(ServerResult::PortConfig);
        const auto frame = Prepare(*request);
        Trace(port_, "->", frame.data(), frame.size());
        std::size_t length = 0;
        const auto result = backend_->Transact(
            frame, std::span<std::uint8_t>(reply->Data, kLinkBufferSize), length);
        // Used is set even when the result is a failure, from whatever length the backend
        // reported.
        reply->Used = static_cast<std::int32_t>(length);
        if (length > 0)
            Trace(port_, "<-", reply->Data, length);
        return AsHresult(result);
    }

  private:
    // Private: only Release deletes the object.
    ~RadioLinkServer() { Close(); }

    // The request as it goes on the line, its last byte the link check.
    static std::span<const std::uint8_t> Prepare(TLinkBuffer& request) {
        const auto used = static_cast<std::size_t>(request.Used);
        // The caller's buffer is changed in place: with Used 3 and bytes 01 02, the sum is 3 and
        // byte 2 becomes FC.
        request.Data[used - 1] = frame::LinkCheck(request.Data, used - 1);
        return {request.Data, used};
    }

    std::atomic<ULONG> references_{1};
    std::string port_;
    std::unique_ptr<LinkBackend> backend_;
};

class ServerFactory final : public IClassFactory {
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object: counting keeps the protocol, the
    // object itself lives as long as the library.
    ULONG AddRef() override { return ++references_; }
    // Never deletes: the factory is a member of the static registrar.
    ULONG Release() override { return --references_; }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        // The new object starts at one reference and QueryInterface adds one on success; Release
        // then leaves the caller with the only reference, or deletes the object when
        // QueryInterface failed.
        auto* server = new RadioLinkServer;
        const HRESULT hr = server->QueryInterface(iid, object);
        server->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }

  private:
    std::atomic<ULONG> references_{1};
};

struct Registrar {
    Registrar() {
        // Runs during static initialisation, when the library is loaded.
        registered = SUCCEEDED(CoRegisterClassObject(
            CLSID_RadioLinkServer, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    }
    ~Registrar() {
        if (registered)
            CoRevokeClassObject(cookie);
    }
    ServerFactory factory;
    DWORD cookie = 0;
    bool registered = false;
};

Registrar registrar;

} // namespace

// Whether the factory was registered when the library loaded.
bool IsRegistered() {
    return registrar.registered;
}

std::shared_ptr<sim::OptionBoard> SimulatedBoard(std::string_view portName) {
    return BoardOn(portName);
}

bool SimulatedPortOpen(std::string_view portName) {
    return SimulatedPortIsOpen(portName);
}

} // namespace radioserver
