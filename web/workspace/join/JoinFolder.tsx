import { useEffect, useState, type ReactNode } from 'react';
import { useAuth } from '../../data/auth';
import { cloudClient } from '../../data/cloudClient';
import { accountsConfigured } from '../../data/config';
import { friendlyError } from '../../data/friendlyError';
import {
  acceptInvite,
  keepPendingInvite,
  peekInvite,
  readPendingInvite,
  ROLE_PHRASES,
  tokenFromFragment,
  type InvitePeek,
} from '../../data/sharing';
import { currentSyncEngine } from '../../data/syncEngineSlot';
import { CardPage } from '../../pages/site/SitePage';
import './join.css';

const PAGE_TITLE = 'Join folder · Tavrel';
const RETURN_HERE = encodeURIComponent('/app/join/');

/** The fragment's token, kept for the way through sign-in, or the one kept before; undefined until read. */
function usePendingToken(): string | null | undefined {
  const [token, setToken] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    const fromLink = tokenFromFragment(window.location.hash);
    if (fromLink) {
      keepPendingInvite(fromLink);
      window.history.replaceState(window.history.state, '', window.location.pathname + window.location.search);
    }
    setToken(fromLink ?? readPendingInvite());
  }, []);
  return token;
}

type Peeked = { invite: InvitePeek | null; error: string | null };

/** The service's view of the invite for a signed-in user; undefined until it answered. */
function usePeek(token: string | null | undefined, signedIn: boolean): Peeked | undefined {
  const [peeked, setPeeked] = useState<Peeked | undefined>(undefined);
  useEffect(() => {
    if (!token || !signedIn) return;
    let current = true;
    peekInvite(cloudClient()!, token).then(
      (invite) => current && setPeeked({ invite, error: null }),
      (error) => current && setPeeked({ invite: null, error: friendlyError(error) }),
    );
    return () => {
      current = false;
    };
  }, [token, signedIn]);
  return peeked;
}

function leave(): void {
  keepPendingInvite(null);
  window.location.replace('/app/');
}

/** "/app/join/": shows where an invite link leads and joins the folder. */
export function JoinFolder() {
  const auth = useAuth();
  const token = usePendingToken();
  const signedIn = auth.status === 'signed-in';
  const peeked = usePeek(token, signedIn);

  if (!accountsConfigured())
    return <JoinCard title="Join a folder">Sharing isn’t available on this installation.</JoinCard>;
  if (token === undefined || (signedIn && token && peeked === undefined)) {
    return (
      <JoinCard title="Join a folder">
        <div className="join-placeholder pulse" aria-label="Loading invite" />
      </JoinCard>
    );
  }
  if (!token) {
    return (
      <JoinCard title="Join a folder">
        <p>This invite link is incomplete. Ask your teammate to send it again.</p>
        <a href="/app/">Go to my notes</a>
      </JoinCard>
    );
  }
  if (!signedIn) {
    return (
      <JoinCard title="You’ve been invited to a folder">
        <p>Sign in or create a free account to join. You’ll come right back here.</p>
        <div className="join-buttons">
          <a className="btn btn-primary" href={`/auth/signup/?next=${RETURN_HERE}`}>
            Create free account
          </a>
          <a className="btn" href={`/auth/login/?next=${RETURN_HERE}`}>
            Sign in
          </a>
        </div>
      </JoinCard>
    );
  }
  if (!peeked?.invite) {
    return (
      <JoinCard title="This invite doesn’t work anymore">
        <p>{peeked?.error ?? 'It may have expired, been used up, or been revoked. Ask for a new link.'}</p>
        <button type="button" className="btn btn-primary" onClick={leave}>
          Go to my notes
        </button>
      </JoinCard>
    );
  }
  return <InviteCard token={token} invite={peeked.invite} email={auth.session?.user.email ?? ''} />;
}

function InviteCard({ token, invite, email }: { token: string; invite: InvitePeek; email: string }) {
  const auth = useAuth();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const join = async () => {
    setBusy(true);
    setError(null);
    let folderId: string;
    try {
      folderId = await acceptInvite(cloudClient()!, token);
    } catch (failure) {
      setBusy(false);
      setError(friendlyError(failure));
      return;
    }
    keepPendingInvite(null);
    await currentSyncEngine()?.syncNow();
    const folder = await auth.db?.folders.get(folderId);
    window.location.replace(
      folder ? `/app/?g=${encodeURIComponent(folder.gameId)}&f=${encodeURIComponent(folder.id)}` : '/app/',
    );
  };

  const members = `${invite.memberCount} ${invite.memberCount === 1 ? 'member' : 'members'}`;
  return (
    <JoinCard title={`Join “${invite.folderName}”`}>
      <p>
        A folder in {invite.gameName} with {members}. You’ll be able to {ROLE_PHRASES[invite.role]}.
      </p>
      {error ? (
        <p className="error-text" role="alert">
          {error}
        </p>
      ) : null}
      <div className="join-buttons">
        <button type="button" className="btn btn-primary" disabled={busy} onClick={() => void join()}>
          {busy ? 'Joining…' : 'Join folder'}
        </button>
        <button type="button" className="btn" onClick={leave}>
          Not now
        </button>
      </div>
      <p className="muted join-account">Signed in as {email}</p>
    </JoinCard>
  );
}

function JoinCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <CardPage title={PAGE_TITLE} cardTitle={title}>
      {children}
    </CardPage>
  );
}
