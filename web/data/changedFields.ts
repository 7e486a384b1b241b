import type { ChangedFields } from './records';

/**
 * The row's changed fields with `fields` added. A row that keeps no list
 * (every field counts as changed) keeps none.
 */
export function withChanged<F extends string>(
  changed: ChangedFields<F> | undefined,
  fields: readonly F[],
): ChangedFields<F> | undefined {
  if (changed === undefined) return undefined;
  const added = fields.filter((field) => !changed.includes(field));
  return added.length === 0 ? changed : [...changed, ...added];
}

/** Whether the field was changed locally since the last upload. */
export function isChanged<F extends string>(changed: ChangedFields<F> | undefined, field: F): boolean {
  return changed === undefined || changed.includes(field);
}
