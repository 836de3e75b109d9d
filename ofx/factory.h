// Plug-in factories and the registration hook through which the support
// layer finds them.
#pragma once

#include <string>
#include <vector>

#include "ofx/effect.h"
#include "ofx/enums.h"
#include "ofx/openfx.h"

namespace OFX {

// One effect of the module. The support layer never deletes a factory.
class PluginFactory {
public:
    virtual void load() {}
    virtual void unload() {}
    virtual void describe(ImageEffectDescriptor& desc) = 0;
    virtual void describeInContext(ImageEffectDescriptor& desc, ContextEnum context) = 0;
    // The support layer owns the returned instance and deletes it on the destroy-instance action.
    virtual ImageEffect* createInstance(OfxImageEffectHandle handle, ContextEnum context) = 0;
    virtual const std::string& getID() const = 0;
    virtual const std::string& getUID() const = 0;
    virtual unsigned int getMajorVersion() const = 0;
    virtual unsigned int getMinorVersion() const = 0;
    virtual OfxPluginEntryPoint* getMainEntry() const = 0;

protected:
    ~PluginFactory() = default;
};

namespace Private {
// Turns one host action into calls on `factory` or one of its instances.
// Never throws: an Exception::Suite returns its status, std::bad_alloc
// kOfxStatErrMemory, anything else kOfxStatFailed.
OfxStatus mainEntry(PluginFactory& factory, const char* action, const void* handle, OfxPropertySetHandle inArgs,
                    OfxPropertySetHandle outArgs) noexcept;
}  // namespace Private

// Gives the factory T a main entry of its own. There is one T per module.
template <class T>
class PluginFactoryHelper : public PluginFactory {
public:
    PluginFactoryHelper(const std::string& id, unsigned int majorVersion, unsigned int minorVersion)
        : id_(id),
          uid_(id + "/" + std::to_string(majorVersion) + "." + std::to_string(minorVersion)),
          major_(majorVersion),
          minor_(minorVersion) {
        self() = this;
    }

    const std::string& getID() const override { return id_; }
    const std::string& getUID() const override { return uid_; }
    unsigned int getMajorVersion() const override { return major_; }
    unsigned int getMinorVersion() const override { return minor_; }
    OfxPluginEntryPoint* getMainEntry() const override { return &mainEntry; }

protected:
    ~PluginFactoryHelper() {
        if (self() == this) self() = nullptr;
    }

private:
    static OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                               OfxPropertySetHandle outArgs) {
        PluginFactory* factory = self();
        if (!factory) return kOfxStatFailed;
        return Private::mainEntry(*factory, action, handle, inArgs, outArgs);
    }

    static PluginFactoryHelper*& self() {
        static PluginFactoryHelper* factory = nullptr;
        return factory;
    }

    std::string id_;
    std::string uid_;
    unsigned int major_;
    unsigned int minor_;
};

namespace Plugin {
// The plug-in's registration hook: appends the module's factories. Called
// once, on the first OfxGetNumberOfPlugins or OfxGetPlugin.
void getPluginIDs(std::vector<PluginFactory*>& ids);
}  // namespace Plugin

}  // namespace OFX
