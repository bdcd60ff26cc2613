// The built module bound to the reference host's services (both loaded by
// path, as a host loads them), one driver object on a header, and the id of
// the value sequence of its first channel: what the benchmarks that read
// values through IndGetValues share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "built_modules.h"
#include "host_objects.h"
#include "host_session.h"

namespace bench {

class OpenedSequence {
public:
    explicit OpenedSequence(const std::string &header) {
        std::string error;
        if (!ebotest::LoadBuiltModules(session, error)) Die(error);
        ebohost::StatusRecord st(session.host());
        if (session.Bind(st.ptr()) != EBODRIV_OK) Die("IndDriverInit failed");
        const ebohost::DriverApi &api = session.api();
        st.Reset();
        api.IndCreateDriverObject(&driver, st.ptr());
        ebohost::HostString path(session.host(), header);
        st.set_code(EBODRIV_OK);
        api.IndSetParameter(driver, path.ptr(), st.ptr());
        api.IndInitialize(driver, st.ptr());
        if (st.code() != EBODRIV_OK) Die("IndInitialize failed");
        ebohost::HostString entity(session.host(), "double_sequence"), second(session.host(), "");
        uintptr_t ids[1] = {0};
        int32_t skipped = 0, n = 0;
        api.IndGetInstance(driver, entity.ptr(), second.ptr(), 0, 1, &skipped, ids, &n, st.ptr());
        if (n != 1) Die("no value sequence");
        sequence = reinterpret_cast<ToInstExIdDa *>(ids[0]);
    }
    ~OpenedSequence() {
        session.host().DeleteToInstExIdDa(sequence);
        session.api().IndDeleteDriverObject(driver, 0);
    }
    OpenedSequence(const OpenedSequence &) = delete;
    OpenedSequence &operator=(const OpenedSequence &) = delete;

    // IndGetValues for values start ... start + requested - 1 into record.
    void Read(ToValueDa &record, int32_t start, int32_t requested) {
        record.start = start;
        record.requested = requested;
        ebohost::StatusRecord st(session.host());
        session.api().IndGetValues(driver, sequence, &record, st.ptr());
        if (st.code() != EBODRIV_OK || record.count != requested) Die("IndGetValues failed");
    }
    // Gives the record's block back to the host.
    void Release(ToValueDa &record) {
        if (record.data != nullptr) session.host().DaDelete(record.type, record.data);
        record.data = nullptr;
        record.count = 0;
    }

    [[noreturn]] static void Die(const std::string &why) {
        std::fprintf(stderr, "bench: %s\n", why.c_str());
        std::exit(2);
    }

    ebohost::HostSession session;
    EboDriver driver = nullptr;
    ToInstExIdDa *sequence = nullptr;
};

}  // namespace bench
