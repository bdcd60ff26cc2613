// Opening a file the way a host does: create, set the path, Initialize, and
// load the model before asking for instances and values.
#include "ebohost_commands.h"

#include <cstdio>

namespace ebohost {

int Fail(int code, const std::string &message) {
    std::fprintf(stderr, "ebohost: %s\n", message.c_str());
    return code;
}

std::string DescribeCode(int32_t code) {
    return std::to_string(code) + " (" + StatusMeaning(code) + ")";
}

OpenedDriver::~OpenedDriver() {
    if (driver_ != nullptr) ctx_.api().IndDeleteDriverObject(driver_, 0);
}

bool OpenedDriver::Open(const std::string &path, bool loadModel) {
    const DriverApi &api = ctx_.api();
    StatusRecord st(ctx_.host());
    api.IndCreateDriverObject(&driver_, st.ptr());
    if (driver_ == nullptr) {
        Fail(kExitFailed, "the module made no driver object: " + DescribeCode(st.code()));
        return false;
    }
    HostString text(ctx_.host(), path);
    st.Reset();
    api.IndSetParameter(driver_, text.ptr(), st.ptr());
    if (st.code() != StatusRecord::kUnwritten && st.code() != EBODRIV_OK) {
        parameterCode_ = st.code();
        Fail(kExitFailed, "the driver refused the path: " + DescribeCode(st.code()));
        return false;
    }
    st.Reset();
    api.IndInitialize(driver_, st.ptr());
    initializeCode_ = st.code();
    if (initializeCode_ != EBODRIV_OK) {
        Fail(kExitFailed, "cannot open " + path + ": Initialize answered " +
                              DescribeCode(initializeCode_));
        return false;
    }
    if (loadModel) {
        HostString model(ctx_.host(), "");
        char **modelOut = model.ptr();
        st.Reset();
        api.IndLoadModel(driver_, &modelOut, 1, st.ptr());
        modelCode_ = st.code();
        modelFile_ = model.str();
    }
    return true;
}

}  // namespace ebohost
