import type pg from 'pg';

export interface Relation {
  name: string;
  columns: Map<string, string>; // column name to its SQL type
  primaryKey: string[];
}

/** A single-column foreign key from `from.column` to `to.refColumn`. */
export interface ForeignKey {
  from: string;
  column: string;
  to: string;
  refColumn: string;
}

export interface RoutineArg {
  name: string;
  type: string;
  hasDefault: boolean;
}

export interface Routine {
  name: string;
  args: RoutineArg[];
  returnsSet: boolean;
  returnsVoid: boolean;
}

export interface Catalog {
  relations: Map<string, Relation>;
  /** Per API role and table: the columns that role may read. */
  readable: Map<string, Map<string, string[]>>;
  foreignKeys: ForeignKey[];
  routines: Map<string, Routine[]>;
}

/** Reads the tables, keys and functions of schema "public" once, after the migrations. */
export async function loadCatalog(pool: pg.Pool): Promise<Catalog> {
  const relations = new Map<string, Relation>();
  const columns = await pool.query<{ table: string; column: string; type: string }>(`
    select c.relname as table, a.attname as column, format_type(a.atttypid, a.atttypmod) as type
    from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = 'public' and c.relkind in ('r', 'v', 'p') and a.attnum > 0 and not a.attisdropped
    order by c.relname, a.attnum`);
  for (const row of columns.rows) {
    const relation = relations.get(row.table) ?? { name: row.table, columns: new Map(), primaryKey: [] };
    relation.columns.set(row.column, row.type);
    relations.set(row.table, relation);
  }
  const keys = await pool.query<{
    table: string;
    kind: string;
    ref: string | null;
    cols: string[];
    refcols: string[] | null;
  }>(`
    select c.relname as table, k.contype as kind, rc.relname as ref,
      array(select a.attname from unnest(k.conkey) with ordinality u(n, i) join pg_attribute a on a.attrelid = k.conrelid and a.attnum = u.n order by u.i)::text[] as cols,
      case when k.contype = 'f' then array(select a.attname from unnest(k.confkey) with ordinality u(n, i) join pg_attribute a on a.attrelid = k.confrelid and a.attnum = u.n order by u.i)::text[] end as refcols
    from pg_constraint k join pg_class c on c.oid = k.conrelid join pg_namespace n on n.oid = c.relnamespace
    left join pg_class rc on rc.oid = k.confrelid left join pg_namespace rn on rn.oid = rc.relnamespace
    where n.nspname = 'public' and k.contype in ('p', 'f') and (k.contype = 'p' or rn.nspname = 'public')`);
  const foreignKeys: ForeignKey[] = [];
  for (const row of keys.rows) {
    if (row.kind === 'p') relations.get(row.table)!.primaryKey = row.cols;
    else if (row.cols.length === 1 && row.ref && row.refcols) {
      foreignKeys.push({ from: row.table, column: row.cols[0], to: row.ref, refColumn: row.refcols[0] });
    }
  }
  return { relations, foreignKeys, readable: await loadReadable(pool), routines: await loadRoutines(pool) };
}

async function loadReadable(pool: pg.Pool): Promise<Map<string, Map<string, string[]>>> {
  const { rows } = await pool.query<{ role: string; table: string; column: string }>(`
    select r.rolname as role, c.relname as table, a.attname as column
    from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
    cross join pg_roles r
    where n.nspname = 'public' and c.relkind in ('r', 'v', 'p') and a.attnum > 0 and not a.attisdropped
      and r.rolname in ('anon', 'authenticated', 'service_role')
      and has_column_privilege(r.oid, c.oid, a.attnum, 'select')
    order by c.relname, a.attnum`);
  const readable = new Map<string, Map<string, string[]>>();
  for (const row of rows) {
    const tables = readable.get(row.role) ?? new Map<string, string[]>();
    tables.set(row.table, [...(tables.get(row.table) ?? []), row.column]);
    readable.set(row.role, tables);
  }
  return readable;
}

async function loadRoutines(pool: pg.Pool): Promise<Map<string, Routine[]>> {
  const result = await pool.query<{
    name: string;
    names: string[] | null;
    types: string[];
    defaults: number;
    retset: boolean;
    rettype: string;
    modes: string[] | null;
  }>(`
    select p.proname as name, p.proargnames as names, p.proargmodes::text[] as modes,
      array(select format_type(t, null) from unnest(p.proargtypes) t)::text[] as types,
      p.pronargdefaults as defaults, p.proretset as retset, format_type(p.prorettype, null) as rettype
    from pg_proc p join pg_namespace n on n.oid = p.pronamespace
    where n.nspname = 'public' and p.prokind = 'f'`);
  const routines = new Map<string, Routine[]>();
  for (const row of result.rows) {
    if (row.rettype === 'trigger') continue;
    const inputNames = (row.names ?? []).filter(
      (_, index) => !row.modes || row.modes[index] === 'i' || row.modes[index] === 'b',
    );
    const args = row.types.map((type, index) => ({
      name: inputNames[index] ?? '',
      type,
      hasDefault: index >= row.types.length - row.defaults,
    }));
    const list = routines.get(row.name) ?? [];
    list.push({ name: row.name, args, returnsSet: row.retset, returnsVoid: row.rettype === 'void' });
    routines.set(row.name, list);
  }
  return routines;
}
