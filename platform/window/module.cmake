set(SP_MODULE_DEPS SDL2::SDL2 PkgConfig::EPOXY platform_input platform_render)
