set(SP_MODULE_DEPS PkgConfig::EPOXY stb platform_input platform_physics)
