set(SP_MODULE_DEPS PkgConfig::OPENAL stb)
