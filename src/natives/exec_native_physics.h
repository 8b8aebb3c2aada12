// The physx natives: the applet's access to the physics world, one handler per table row. The first of
// them in a run builds the world.
#pragma once

void Exec_physx_add_box();
void Exec_physx_add_plane();
void Exec_physx_add_cylinder();
void Exec_physx_add_sphere();
void Exec_physx_add_capsule();
void Exec_physx_get_object_trans();
void Exec_physx_set_actor_body_flag();
void Exec_physx_actor_add_force();
void Exec_physx_actor_add_torque();
void Exec_physx_actor_move_position();
void Exec_physx_actor_move_orientation();
void Exec_physx_add_material();
void Exec_physx_actor_set_linear_velocity();
void Exec_physx_actor_set_angular_velocity();
void Exec_physx_actor_get_linear_velocity();
void Exec_physx_actor_get_angular_velocity();
void Exec_physx_add_convex_mesh();
void Exec_physx_add_triangulated_mesh();
void Exec_physx_set_debug_mode();
void Exec_physx_set_pause();
void Exec_physx_set_settings();
void Exec_physx_add_compound_box();
void Exec_physx_add_compound_sphere();
void Exec_physx_add_compound_cylinder();
void Exec_physx_add_compound_capsule();
void Exec_physx_add_compound_shape();
void Exec_physx_add_collision_pair();
void Exec_physx_remove_collision_pair();
void Exec_physx_is_collision_pair_touching();
void Exec_physx_add_generic_6d_constraint();
void Exec_physx_remove_generic_6d_constraint();
void Exec_physx_add_hinge_constraint();
void Exec_physx_remove_hinge_constraint();
void Exec_physx_add_shape_to_group();
void Exec_physx_remove_shape_from_group();
void Exec_physx_get_group_id();
void Exec_physx_set_object_enabled();
void Exec_physx_get_group_trans();

// Releases the previous run's world: each run starts as the first.
void Init_exec_native_physics();
