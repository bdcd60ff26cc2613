// Opening a file the way a host does: create, set the path, Initialize, and
// load the model before asking for instances and values; and checking the
// entity and index of a request against the model and the driver's counts.
#include "ebohost_commands.h"
#include "ebohost_file_check.h"
#include "ebohost_model.h"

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
        // The driver only says that it failed; the file itself tells why.
        const std::string why = WhyUnreadable(path);
        Fail(kExitFailed, "cannot open " + ArgumentText(path) + ": " +
                              (why.empty() ? "the driver cannot read it" : why) +
                              " (Initialize answered " + std::to_string(initializeCode_) + ")");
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

bool OpenedDriver::Model(ApplicationModel &model) const {
    std::string error;
    if (modelCode_ != EBODRIV_OK) {
        Fail(kExitFailed, "IndLoadModel answered " + DescribeCode(modelCode_));
        return false;
    }
    if (!model.Load(modelFile_, error)) {
        Fail(kExitFailed, error);
        return false;
    }
    return true;
}

namespace {

// The entities a request may name: those of the model that have instances
// in this file, for the message that lists them.
std::string EntitiesWithInstances(CommandContext &ctx, EboDriver d,
                                  const ApplicationModel &model) {
    std::string list;
    StatusRecord st(ctx.host());
    for (const ModelEntity &e : model.entities()) {
        const int32_t n = CountOf(ctx, d, e.name, st);
        if (st.code() == EBODRIV_OK && n > 0) list += (list.empty() ? "" : ", ") + e.name;
    }
    return list;
}

}  // namespace

int32_t CheckedCount(CommandContext &ctx, EboDriver d, const ApplicationModel &model,
                     const std::string &entity, int &code) {
    StatusRecord st(ctx.host());
    const int32_t count = CountOf(ctx, d, entity, st);
    if (st.code() != EBODRIV_OK) {
        code = Fail(kExitFailed, "IndCountInstances for " + ArgumentText(entity) + " answered " +
                                     DescribeCode(st.code()));
        return -1;
    }
    // An entity of the model may have no instances in a file; one the model
    // does not name is known only when the driver has instances of it (the
    // value sequences).
    if (count <= 0 && model.Find(entity) == nullptr) {
        code = Fail(kExitUsage, "unknown entity " + ArgumentText(entity) + "; this file has: " +
                                    EntitiesWithInstances(ctx, d, model));
        return -1;
    }
    code = kExitOk;
    return count;
}

bool KnownAttribute(CommandContext &ctx, EboDriver d, const ApplicationModel &model,
                    ToInstExIdDa *id, const std::string &entity, const std::string &attribute,
                    int &code) {
    const std::vector<std::string> known = AttributesOf(ctx, d, model, id);
    std::string list;
    for (const std::string &k : known) {
        if (SameName(k, attribute)) return true;
        list += (list.empty() ? "" : ", ") + k;
    }
    code = Fail(kExitUsage, ArgumentText(entity) + " has no attribute " + ArgumentText(attribute) +
                                "; its attributes: " + list);
    return false;
}

ToInstExIdDa *FindInstance(CommandContext &ctx, EboDriver d, const ApplicationModel &model,
                           const std::string &entity, int32_t index, int &code) {
    const int32_t count = CheckedCount(ctx, d, model, entity, code);
    if (count < 0) return nullptr;
    if (index >= count) {
        const std::string name = ArgumentText(entity);
        code = Fail(kExitUsage, "no instance " + std::to_string(index) + " of " + name + ": " +
                                    (count == 0 ? "the file has no " + name
                                                : "it has " + std::to_string(count) +
                                                      (count == 1 ? " instance, 0"
                                                                  : " instances, 0 to " +
                                                                        std::to_string(count - 1))));
        return nullptr;
    }
    StatusRecord st(ctx.host());
    ToInstExIdDa *id = InstanceAt(ctx, d, entity, index, st);
    if (id == nullptr)
        code = Fail(kExitFailed, "no instance " + std::to_string(index) + " of " +
                                     ArgumentText(entity) + ": IndGetInstance answered " +
                                     DescribeCode(st.code()));
    return id;
}

}  // namespace ebohost
