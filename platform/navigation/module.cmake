set(SP_MODULE_DEPS recastnavigation)
