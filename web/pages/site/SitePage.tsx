import type { ReactNode } from 'react';
import { PageFrame } from '../../workspace/frame/PageFrame';
import '../../theme.css';
import './site.css';

/** The product mark: an accent square with the initial. */
export function Logo() {
  return (
    <a className="site-logo" href="/">
      <span className="site-logo-mark" aria-hidden="true">
        T
      </span>
      <span>Tavrel</span>
    </a>
  );
}

interface SitePageProps {
  title: string;
  children: ReactNode;
}

/** The product site's pages: header, content, footer. */
export function SitePage({ title, children }: SitePageProps) {
  return (
    <PageFrame title={title}>
      <div className="site">
        <header className="site-header">
          <Logo />
          <nav className="site-nav" aria-label="Site">
            <a href="/how-to/">How it works</a>
            <a href="/download/">Download</a>
            <a className="btn btn-primary" href="/app/">
              Open your notes
            </a>
          </nav>
        </header>
        <main className="site-main">{children}</main>
        <footer className="site-footer faint">Tavrel 0.2.1 · Gaming notes with an in-game overlay</footer>
      </div>
    </PageFrame>
  );
}

interface CardPageProps {
  title: string;
  cardTitle: string;
  subtitle?: string;
  children: ReactNode;
  footer?: ReactNode;
}

/** A centred card below the logo, as the account and join pages use. */
export function CardPage({ title, cardTitle, subtitle, children, footer }: CardPageProps) {
  return (
    <PageFrame title={title}>
      <div className="card-page">
        <Logo />
        <section className="card card-page-card" aria-labelledby="card-page-title">
          <h1 id="card-page-title">{cardTitle}</h1>
          {subtitle ? <p className="muted">{subtitle}</p> : null}
          <div className="card-page-content">{children}</div>
        </section>
        {footer ? <div className="card-page-footer muted">{footer}</div> : null}
      </div>
    </PageFrame>
  );
}
