# Ragdolls switch the physics module's bodies between animated and simulated.
set(SP_MODULE_DEPS platform_physics)
