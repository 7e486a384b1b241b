import type { AuthChangeEvent, Session, SupabaseClient } from '@supabase/supabase-js';
import { GUEST, type AccountSession, type AccountView, type Profile } from './auth';
import { cloudClient, keepsNoSession } from './cloudClient';
import { isOverlayWindow } from './host';
import type { LocalCache } from './localCache';
import { pageSyncEngine } from './sync/pageSyncEngine';
import type { SyncEngineHandle } from './syncEngineSlot';

/** Makes the sync engine of a signed-in user's cache, or none where no engine runs. */
export type SyncEngineFactory = (db: LocalCache, userId: string) => SyncEngineHandle | null;

/** What the account session needs of the cloud client. */
export interface AccountClient {
  currentSession(): Promise<Session | null>;
  /** True when the browser keeps no session and the address brings none: the first answer is then "none". */
  keepsNoSession(): boolean;
  /** Calls `listener` with each auth event; returns the unsubscribe function. */
  onAuthEvent(listener: (event: AuthChangeEvent, session: Session | null) => void): () => void;
  signOut(): Promise<void>;
  /** The user's `profiles` row, or null when there is none. */
  readProfile(userId: string): Promise<Profile | null>;
}

export function accountClientOver(client: SupabaseClient): AccountClient {
  return {
    async currentSession() {
      return (await client.auth.getSession()).data.session;
    },
    keepsNoSession,
    onAuthEvent(listener) {
      const { data } = client.auth.onAuthStateChange(listener);
      return () => data.subscription.unsubscribe();
    },
    async signOut() {
      // This device only: the user's other devices stay signed in.
      const { error } = await client.auth.signOut({ scope: 'local' });
      if (error) throw error;
    },
    async readProfile(userId) {
      const { data, error } = await client
        .from('profiles')
        .select('display_name, username')
        .eq('id', userId)
        .maybeSingle();
      if (error || !data) return null;
      return { displayName: data.display_name ?? '', username: data.username ?? null };
    },
  };
}

/** The assurance level written in the session's access token. */
function currentLevel(session: Session): string | null {
  try {
    const payload = session.access_token.split('.')[1].replace(/-/g, '+').replace(/_/g, '/');
    const claims = JSON.parse(atob(payload)) as { aal?: unknown };
    return typeof claims.aal === 'string' ? claims.aal : null;
  } catch {
    return null;
  }
}

/** The password was accepted, but the account has a verified factor the session has not passed. */
export function needsSecondFactor(session: Session): boolean {
  const verified = (session.user.factors ?? []).some((factor) => factor.status === 'verified');
  return verified && currentLevel(session) === 'aal1';
}

/** The name shown until the profile row arrives: the user data's, the address's, or "Player". */
export function provisionalProfile(session: Session): Profile {
  const fromData = session.user.user_metadata?.display_name;
  const fromEmail = session.user.email?.split('@')[0];
  const displayName = (typeof fromData === 'string' && fromData.trim()) || fromEmail || 'Player';
  return { displayName, username: null };
}

/**
 * The page's account session over the cloud client: the first session check,
 * then every auth event but the initial one, each applied on the next turn of
 * the event loop. Answers that arrive after a newer session was applied, or
 * after the page stopped following, are dropped.
 */
export class CloudAccountSession implements AccountSession {
  private report: ((view: AccountView) => void) | null = null;
  private applied = 0;
  /** The last profile row per user, so a token refresh does not flash the provisional name. */
  private readonly knownProfiles = new Map<string, Profile>();

  constructor(
    private readonly client: AccountClient,
    private readonly engineFor: SyncEngineFactory = () => null,
  ) {}

  // The client's first answer waits for its start (a lock and a read of the stored
  // session) while the page's first drawing would wait for the answer; a browser
  // that keeps no session need not wait.
  initialView(): AccountView | null {
    return this.client.keepsNoSession() ? GUEST : null;
  }

  follow(report: (view: AccountView) => void): () => void {
    this.report = report;
    const stopEvents = this.client.onAuthEvent((event, session) => {
      if (event === 'INITIAL_SESSION') return;
      // The client must not be called back from inside its own event.
      setTimeout(() => {
        if (this.report === report) void this.apply(session);
      }, 0);
    });
    const first = (session: Session | null) => {
      if (this.report === report) void this.apply(session);
    };
    this.client.currentSession().then(first, () => first(null));
    return () => {
      if (this.report === report) this.report = null;
      stopEvents();
    };
  }

  async refresh(): Promise<void> {
    await this.apply(await this.client.currentSession());
  }

  async signOut(): Promise<void> {
    await this.client.signOut();
  }

  syncEngineFor(db: LocalCache, userId: string): SyncEngineHandle | null {
    return this.engineFor(db, userId);
  }

  private async apply(session: Session | null): Promise<void> {
    const report = this.report;
    if (!report) return;
    const turn = ++this.applied;
    if (!session) return report(GUEST);
    if (needsSecondFactor(session)) return report({ status: 'needs-mfa', session, profile: null });
    const userId = session.user.id;
    report({ status: 'signed-in', session, profile: this.knownProfiles.get(userId) ?? provisionalProfile(session) });
    const row = await this.client.readProfile(userId).catch(() => null);
    if (!row || turn !== this.applied || this.report !== report) return;
    this.knownProfiles.set(userId, row);
    report({ status: 'signed-in', session, profile: row });
  }
}

let pageSession: AccountSession | null | undefined;

/** The page's one account session, or null in a build without accounts. */
export function pageAccountSession(): AccountSession | null {
  if (pageSession === undefined) {
    const client = cloudClient();
    // Only the main window's page runs an engine; the overlay window wakes it
    // through the cross-window change signal.
    pageSession = client
      ? new CloudAccountSession(accountClientOver(client), (db, userId) =>
          isOverlayWindow() ? null : pageSyncEngine(db, client, userId),
        )
      : null;
  }
  return pageSession;
}
