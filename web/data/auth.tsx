import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import type { Session } from '@supabase/supabase-js';
import { accountsConfigured } from './config';
import { GUEST_CACHE_NAME, openCache, setCurrentUser, userCacheName, type LocalCache } from './localCache';
import { setSyncEngine, type SyncEngineHandle } from './syncEngineSlot';
import { storeUnsavedTitles } from './unsavedTitles';

export type AuthStatus = 'loading' | 'guest' | 'needs-mfa' | 'signed-in';

export interface Profile {
  displayName: string;
  username: string | null;
}

export interface AuthState {
  status: AuthStatus;
  session: Session | null;
  profile: Profile | null;
  /** The open cache: none while loading or waiting for the second factor. */
  db: LocalCache | null;
  /** Re-reads the session and applies it again. */
  refresh(): Promise<void>;
  /** Signs out of the service, then applies "no session". */
  signOut(): Promise<void>;
}

/** What the account side decided about the current session. */
export interface AccountView {
  status: AuthStatus;
  session: Session | null;
  profile: Profile | null;
}

/**
 * The cloud account side of the provider (sign-in): it follows the service's
 * session and reports each decided view. Without it, or in a build without
 * accounts, every page runs as a guest.
 */
export interface AccountSession {
  /** The view known before the service's first answer (a guest where no session is kept), or null. */
  initialView?(): AccountView | null;
  /** Starts following the session; returns the stop function. */
  follow(report: (view: AccountView) => void): () => void;
  refresh(): Promise<void>;
  signOut(): Promise<void>;
  /** The sync engine for a signed-in user's cache, or none (for example in the overlay window). */
  syncEngineFor(db: LocalCache, userId: string): SyncEngineHandle | null;
}

/** The one guest view: an answer that repeats it leaves the page as it is. */
export const GUEST: AccountView = { status: 'guest', session: null, profile: null };
const LOADING: AccountView = { status: 'loading', session: null, profile: null };

/** The cache a view uses: none until the session is decided, the guest's or the user's own. */
export function cacheFor(view: AccountView): LocalCache | null {
  if (view.status === 'guest') return openCache(GUEST_CACHE_NAME);
  if (view.status === 'signed-in' && view.session) return openCache(userCacheName(view.session.user.id));
  return null;
}

const AuthContext = createContext<AuthState | null>(null);

export interface AuthProviderProps {
  children: ReactNode;
  accounts?: AccountSession | null;
}

export function AuthProvider({ children, accounts = null }: AuthProviderProps) {
  const active = accountsConfigured() ? accounts : null;
  const [view, setView] = useState<AccountView>(() => (active ? (active.initialView?.() ?? LOADING) : GUEST));
  useEffect(() => active?.follow(setView), [active]);
  const db = useMemo(() => cacheFor(view), [view]);
  useSignedInUser(active, view, db);
  useEffect(() => {
    // Titles typed as an earlier page went away; a cache that cannot be read says so itself.
    if (db) storeUnsavedTitles(db).catch(() => undefined);
  }, [db]);
  const refresh = useCallback(async () => {
    await active?.refresh();
  }, [active]);
  const signOut = useCallback(async () => {
    await active?.signOut();
    setView(GUEST);
  }, [active]);
  const state = useMemo<AuthState>(() => ({ ...view, db, refresh, signOut }), [view, db, refresh, signOut]);
  return <AuthContext.Provider value={state}>{children}</AuthContext.Provider>;
}

/** Tells the cache layer who is signed in and runs that user's sync engine; a guest runs none. */
function useSignedInUser(accounts: AccountSession | null, view: AccountView, db: LocalCache | null): void {
  const userId = view.status === 'signed-in' ? (view.session?.user.id ?? null) : null;
  useEffect(() => {
    setCurrentUser(userId);
    setSyncEngine(accounts && db && userId ? accounts.syncEngineFor(db, userId) : null);
  }, [accounts, userId, db]);
}

export function useAuth(): AuthState {
  const state = useContext(AuthContext);
  if (!state) throw new Error('useAuth must be used inside <AuthProvider>');
  return state;
}
